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
    params.Parse();
    return 0;
}
