// For the editor's tests: a temporary program folder, and the application started in it headless
// (Qt offscreen, manual time, modal loops answered by the test).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/UiTesting.h"
#include "Shell/KD25App.h"

namespace kdwtest {

class ProgramFolder {
public:
    ProgramFolder() {
        std::string pattern = platform::TempFolder() + "kdwapp.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern + "/";
        platform::SetProgramFolder(path_);
    }
    ~ProgramFolder() {
        platform::SetProgramFolder("");
        std::error_code ignored;
        std::filesystem::permissions(File("KDW30.INI"), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

private:
    std::string path_;
};

// A test name of a case's description (letters and digits kept, the rest made underscores).
inline std::string CaseName(const char* description) {
    std::string name;
    for (const char ch : std::string(description))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// The message boxes the headless host was asked to show, as their texts.
inline std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const platform::HostCall& call : platform::DefaultHeadlessHost().CallsNamed("MessageBox"))
        texts.push_back(call.args.empty() ? std::string() : call.args.front());
    return texts;
}

// The application started in a temporary program folder.
class AppTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        platform::DefaultHeadlessHost().Reset();
    }
    void TearDown() override {
        Stop();
        ui::testing::WindowTest::TearDown();
    }
    bool Start(const std::vector<std::string>& args = {"-Defaults"}) {
        app = std::make_unique<CKD25App>();
        app->SetCommandLine(args);
        started = app->InitInstance();
        return started;
    }
    void Stop() {
        if (app == nullptr)
            return;
        if (started)
            app->ExitInstance();
        app.reset();
    }

    ProgramFolder folder;
    std::unique_ptr<CKD25App> app;
    bool started = false;
};

} // namespace kdwtest
