/*
 * Builds the application object and hands Run's result back as exit code.
 */
#include "app/VelmoApp.h"

int main(int argc, char** argv)
{
    CVelmoApp app(argc, argv);
    return app.Run();
}
