/*
 * Defines two guarded pointers that become null when their widget dies.
 */
#include "ShellWindows.h"

QPointer<QWidget> PevForm;
QPointer<QWidget> ProbForm;
