// Outside programs that tests compare our files with (olefile, ezdxf, gsf, wmf2svg, pdftoppm, PIL, ...).
// ./test.sh installs their Debian packages; a test that needs one first checks that the tool really
// works here and fails with a message naming the package that is missing, never with a confusing
// assertion further on.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kdwtest {

// Runs a shell command; answers its exit status (as pclose gives it) and, when asked, what it wrote on
// standard output and standard error.
int RunCommand(const std::string& command, std::string* output = nullptr);

// The outside tools the tests use, each with the Debian package that provides it.
enum class OutsideTool {
    Olefile,  // /usr/bin/python3 with the olefile module (python3-olefile)
    Pil,      // /usr/bin/python3 with PIL (python3-pil)
    Ezdxf,    // /usr/bin/python3 with ezdxf (python3-ezdxf)
    Gsf,      // gsf (libgsf-bin)
    Wmf2svg,  // wmf2svg (libwmf-bin) with the fonts libwmf maps text to (fonts-urw-base35)
    Pdftoppm, // pdftoppm (poppler-utils)
    Shapely,  // /usr/bin/python3 with shapely (python3-shapely)
};

// Empty when the tool works on this machine (checked once per process by running it on a small
// input); otherwise what is wrong and which package to install.
std::string OutsideToolProblem(OutsideTool tool);

} // namespace kdwtest

// Fails the current test (and returns from it) when the tool does not work here.
#define KDW_REQUIRE_OUTSIDE_TOOL(tool)                                                            \
    do {                                                                                          \
        const std::string kdwToolProblem = ::kdwtest::OutsideToolProblem(tool);                   \
        if (!kdwToolProblem.empty()) {                                                            \
            GTEST_FAIL() << kdwToolProblem;                                                       \
        }                                                                                         \
    } while (0)
