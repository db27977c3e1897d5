#include "cli/run_conversion.h"

int main(int argc, char** argv) { return velqora::run_conversion(argc, argv); }
