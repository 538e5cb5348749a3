/*
 * Decides whether an outside program really works on this machine by running it, and puts any
 * failure into words. OutsideToolProblem looks the tool up in a map shared by the whole process
 * and calls Probe on the first request; Probe runs the tool through RunCommand and returns an
 * empty string on success. Failures are kept like successes, so a package installed while the
 * process runs is not noticed until the next one.
 */
#include "OutsideTool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <sys/wait.h>
#include <unistd.h>

namespace kdwtest {

// The result is the raw wait status, not the exit code: on Linux a command that exits with 1 gives
// 256. Compare it with 0 or decode it with WEXITSTATUS; -1 means that the pipe could not be opened
// or closed.
int RunCommand(const std::string& command, std::string* output) {
    if (output) {
        output->clear();
    }
    // The redirection binds to the last command of the string only: with "a; b" the errors of a
    // would bypass the pipe.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads to the end even when nobody wants the output, since closing the pipe early could kill
    // a command that is still writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output) {
            output->append(buffer, n);
        }
    }
    return ::pclose(pipe);
}

namespace {

// A metafile of one text output: libwmf loads its font map only for text, and fails on it when the
// fonts it maps to are not installed.
const unsigned char kTextMetafile[] = {
    0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0c, 0x02, 0x64, 0x00, 0x64, 0x00, 0x07, 0x00, 0x00, 0x00,
    0x21, 0x05, 0x02, 0x00, 0x41, 0x62, 0x32, 0x00, 0x0a, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

// A one-page PDF with an empty page.
const char kEmptyPdf[] = "%PDF-1.4\n"
                         "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                         "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                         "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>endobj\n"
                         "trailer<</Root 1 0 R>>\n%%EOF\n";

// Single quotes keep spaces and $ from the shell; the path must hold no single quote itself.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string Probe(OutsideTool tool) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side apart; within one process the
    // caller's lock lets only one probe use the folder at a time.
    const fs::path folder = fs::temp_directory_path() / ("kdw-tool-probe-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string output;
    std::string problem;
    // Each call replaces output, so a message built afterwards quotes the last command run through
    // here.
    auto fails = [&](const std::string& command) { return RunCommand(command, &output) != 0; };
    switch (tool) {
    case OutsideTool::Olefile:
        if (::access("/usr/bin/python3", X_OK) != 0 || fails("/usr/bin/python3 -c 'import olefile'")) {
            problem = "/usr/bin/python3 cannot import olefile: install the Debian package python3-olefile";
        }
        break;
    case OutsideTool::Pil:
        if (::access("/usr/bin/python3", X_OK) != 0 || fails("/usr/bin/python3 -c 'import PIL.Image'")) {
            problem = "/usr/bin/python3 cannot import PIL: install the Debian package python3-pil";
        }
        break;
    case OutsideTool::Ezdxf:
        if (::access("/usr/bin/python3", X_OK) != 0 || fails("/usr/bin/python3 -c 'import ezdxf'")) {
            problem = "/usr/bin/python3 cannot import ezdxf: install the Debian package python3-ezdxf";
        }
        break;
    case OutsideTool::Shapely:
        // Computing a buffer makes shapely do real geometry, which a bare import would not prove.
        if (::access("/usr/bin/python3", X_OK) != 0 ||
            fails("/usr/bin/python3 -c 'import shapely.geometry; shapely.geometry.Point(0, 0).buffer(1)'")) {
            problem = "/usr/bin/python3 cannot import shapely: install the Debian package python3-shapely";
        }
        break;
    case OutsideTool::Gsf:
        if (fails("gsf --version")) {
            problem = "gsf does not run: install the Debian package libgsf-bin";
        }
        break;
    case OutsideTool::Wmf2svg: {
        const fs::path wmf = folder / "probe.wmf";
        std::ofstream(wmf, std::ios::binary).write(reinterpret_cast<const char*>(kTextMetafile), sizeof kTextMetafile);
        // Asked separately, so that a missing program and one that runs but fails get different
        // messages. Printed text containing ERROR counts as failure below even when the exit
        // status is 0.
        if (RunCommand("command -v wmf2svg") != 0) {
            problem = "wmf2svg is not installed: install the Debian package libwmf-bin";
        } else if (fails("wmf2svg -o " + Quoted(folder / "probe.svg") + " " + Quoted(wmf)) ||
                   output.find("ERROR") != std::string::npos) {
            problem = output.find("font") != std::string::npos
                          ? "wmf2svg finds no fonts for text: install the Debian package fonts-urw-base35 (" +
                                output + ")"
                          : "wmf2svg fails on a small metafile: " + output;
        }
        break;
    }
    case OutsideTool::Pdftoppm: {
        const fs::path pdf = folder / "probe.pdf";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // pdftoppm opens it.
        std::ofstream(pdf, std::ios::binary) << kEmptyPdf;
        if (RunCommand("command -v pdftoppm") != 0) {
            problem = "pdftoppm is not installed: install the Debian package poppler-utils";
        } else if (fails("pdftoppm -r 10 -png -singlefile " + Quoted(pdf) + " " + Quoted(folder / "probe"))) {
            problem = "pdftoppm fails on a one-page PDF: " + output;
        }
        break;
    }
    }
    std::error_code ignored;
    // With the error code a failed clean-up neither throws nor changes the verdict.
    fs::remove_all(folder, ignored);
    return problem;
}

} // namespace

std::string OutsideToolProblem(OutsideTool tool) {
    static std::mutex lock;
    static std::map<OutsideTool, std::string> known;
    // Held during the probe too: a second thread asking for the same tool waits and then finds the
    // stored answer.
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(tool);
    if (found == known.end()) {
        found = known.emplace(tool, Probe(tool)).first;
    }
    return found->second;
}

} // namespace kdwtest
