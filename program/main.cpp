// Kest, the client.

#include "client/app/KestApplication.h"
#include "client/app/ProgramBody.h"
#include "program/ClientAssembly.h"

int main(int argc, char** argv)
{
    // Declared first so that it exists before prepareProgram and is destroyed only after
    // RunProgram has returned.
    TKestApplication app(argc, argv);
    kest::shell::prepareProgram();
    kest::program::assembleClient();
    return kest::shell::RunProgram(TKestApplication::arguments());
}
