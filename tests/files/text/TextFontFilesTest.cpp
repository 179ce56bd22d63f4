/*
 * Installs and removes a font file, with XDG_DATA_HOME pointing at a temporary folder so that the
 * user's own fonts are not touched. The fixture sets the variable before each test and restores it
 * afterwards, because it belongs to the whole process.
 */
#include "files/text/TextFontFiles.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Not every machine has this font; the install test is skipped without it.
const char kFontFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

class TextFontFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests run side by side, in this build and in others: a fresh
        // folder of its own for each.
        m_folder = std::make_unique<CTemporaryFolder>();
        root = m_folder->Path();
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        saved = old ? old : "";
        hadValue = old != nullptr;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was unset is removed again, not left as an empty string.
        if (hadValue)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        m_folder.reset();
    }

    std::unique_ptr<CTemporaryFolder> m_folder;
    fs::path root;
    std::string saved;
    bool hadValue = false;
};

TEST_F(TextFontFiles, InstallsIntoTheUserFontFolderAndRemoves)
{
    if (!fs::exists(kFontFile))
        GTEST_SKIP() << "no font file to install";
    ASSERT_TRUE(InstallFontFile(kFontFile, true, "Game Serif (TrueType)"));
    EXPECT_TRUE(fs::exists(root / "fonts" / "LiberationSerif-Regular.ttf"));
    EXPECT_TRUE(InstallFontFile(kFontFile, false, nullptr)) << "installing again overwrites";
    // The folder in this path does not exist here: only the name after the last backslash selects
    // the installed copy.
    EXPECT_TRUE(RemoveFontFile("C:\\Game\\Fonts\\LiberationSerif-Regular.ttf", "Game Serif (TrueType)"));
    EXPECT_FALSE(fs::exists(root / "fonts" / "LiberationSerif-Regular.ttf"));
    EXPECT_FALSE(RemoveFontFile(kFontFile, nullptr)) << "nothing left to delete";
}

TEST_F(TextFontFiles, RefusesWhatCannotBeInstalled)
{
    const fs::path notAFont = root / "notes.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // install reads it. The .ttf name alone must not be enough.
    std::ofstream(notAFont) << "not a font";
    EXPECT_FALSE(InstallFontFile(nullptr, false, nullptr));
    // With true as the second argument a name is required; with false, null is accepted.
    EXPECT_FALSE(InstallFontFile(kFontFile, true, nullptr));
    EXPECT_FALSE(InstallFontFile((root / "missing.ttf").c_str(), false, nullptr));
    EXPECT_FALSE(InstallFontFile(notAFont.c_str(), false, nullptr));
    EXPECT_FALSE(RemoveFontFile(nullptr, nullptr));
    EXPECT_FALSE(RemoveFontFile("..", nullptr));
}

}  // namespace
