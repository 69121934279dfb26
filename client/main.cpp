// Kest, the client.

#include "client/app/KestApplication.h"
#include "client/app/ProgramBody.h"

int main(int argc, char** argv)
{
    TKestApplication app(argc, argv);
    kest::shell::prepareProgram();
    return kest::shell::RunProgram(TKestApplication::arguments());
}
