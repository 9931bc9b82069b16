/*
 * Hands the arguments after the program name to runCommandLine and turns a standard exception into
 * an error line and exit code 1.
 */
#include "CommandLine.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return app::runCommandLine(args, argc > 0 ? argv[0] : "", std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "formshift: " << e.what() << '\n';
        return 1;
    }
}
