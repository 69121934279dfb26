// Kestup, the client updater.

#include "data/settings/KestParam.h"
#include "platform/ui/ProgramSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kest::setUpProgram();

    TKestParam params;
    params.SetItems({"/L", "/Args"});
    params.onMatch = [](TKestParam&, bool&) {};
    // False only when a handler stopped the walk; the handlers act on their own switches.
    (void)params.Parse();
    return 0;
}
