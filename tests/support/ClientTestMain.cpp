// The main of every GUI test process: runs the test classes that its sources register.
#include "ClientTestProcess.h"

int main(int argc, char** argv) { return ClientTestProcess::RunAll(argc, argv); }
