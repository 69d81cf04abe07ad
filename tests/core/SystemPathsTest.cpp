// The user's own folder for temporary files: where it is, and when it is private enough
// to hold printed documents and the update lock.
#include "platform/SystemPaths.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test.
class ScopedVariable {
public:
    // A null value clears the variable. The old value is copied before the change, because setenv
    // and unsetenv may invalidate the pointer that getenv returned. Only the pointer to name is
    // kept, so the name has to outlive the object; the tests pass literals.
    ScopedVariable(const char* name, const std::string* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_old.empty() ? unsetenv(m_name) : setenv(m_name, m_old.c_str(), 1); }

private:
    const char* m_name;
    std::string m_old;
};

mode_t Mode(const std::string& path)
{
    struct stat info = {};
    // lstat reports a link itself and not its target. If it fails, info stays zeroed and the mode
    // reads 0, which matches no expected value. The mask drops the file type and keeps the
    // permission bits.
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(UserTempFolder, IsTheUsersOwnFolderMadePrivate)
{
    const TestFolder temp;
    const std::string tempPath = temp.Path().string();
    const std::string runtimePath = tempPath + "/runtime";
    fs::create_directory(runtimePath);
    {
        const ScopedVariable tmpdir("TMPDIR", &tempPath);
        // XDG_RUNTIME_DIR has to be cleared, as it takes precedence over TMPDIR and may be set in
        // the session that runs the tests.
        const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
        const std::string folder = SystemPaths::UserTempFolder();
        // The user id keeps users apart in a shared folder: for id 1000 the name is "velmo-1000".
        EXPECT_EQ(folder, tempPath + "/velmo-" + std::to_string(geteuid()) + "/");
        // The final slash is taken off because with it lstat would follow a link.
        EXPECT_EQ(Mode(folder.substr(0, folder.size() - 1)), 0700u);
        EXPECT_TRUE(SystemPaths::IsPrivateFolder(folder));
    }
    const ScopedVariable runtime("XDG_RUNTIME_DIR", &runtimePath);
    EXPECT_EQ(SystemPaths::UserTempFolder(), runtimePath + "/velmo/");
    EXPECT_TRUE(SystemPaths::IsPrivateFolder(runtimePath + "/velmo/"));
}

// What another local user could have put there before the client first ran.
TEST(UserTempFolder, AFolderOthersCanReachIsNotPrivate)
{
    const TestFolder temp;
    const std::string open = temp.File("open");
    fs::create_directory(open);
    // The mode is set by chmod because the umask limits what create_directory gives.
    chmod(open.c_str(), 0777);
    const std::string readable = temp.File("readable");
    fs::create_directory(readable);
    // Nobody else can write here, but the group can list and enter it, which is already too much.
    chmod(readable.c_str(), 0750);
    const std::string own = temp.File("own");
    fs::create_directory(own);
    chmod(own.c_str(), 0700);
    const std::string link = temp.File("link");
    fs::create_directory_symlink(own, link);
    const std::string file = temp.File("file");
    TestFolder::Write(file, "");
    // Owner and mode equal those of the private folder, so only being a file can rule it out.
    chmod(file.c_str(), 0700);

    EXPECT_TRUE(SystemPaths::IsPrivateFolder(own + "/"));
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(open + "/"));
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(readable + "/"));
    // The trailing slash would make a plain lstat look through the link at the private folder, so
    // this holds only if the link itself is examined.
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(link + "/")) << "a link to a private folder";
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(file + "/"));
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(temp.File("missing") + "/"));

    const std::string others = temp.File("others");
    fs::create_directory(others);
    chmod(others.c_str(), 0700);
    // Giving a folder away normally takes root. This case stands last so that skipping it loses
    // none of the checks above.
    if (chown(others.c_str(), geteuid() + 1, getegid()) != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    EXPECT_FALSE(SystemPaths::IsPrivateFolder(others + "/"));
}

} // namespace

// Covers the order of choice: XDG_STATE_HOME first, then .local/state under HOME, and an empty
// string when neither is set.
TEST(UserStateFolder, IsTheUsersStateFolderMadePrivate)
{
    const TestFolder home;
    const std::string homePath = home.Path().string();
    // Nothing creates this folder beforehand, so UserStateFolder has to make the missing parents
    // as well as its own folder.
    const std::string statePath = homePath + "/state";
    {
        const ScopedVariable state("XDG_STATE_HOME", &statePath);
        EXPECT_EQ(SystemPaths::UserStateFolder(), statePath + "/velmo/");
        EXPECT_EQ(Mode(statePath + "/velmo"), 0700u);
    }
    {
        const ScopedVariable state("XDG_STATE_HOME", nullptr);
        const ScopedVariable homeVariable("HOME", &homePath);
        EXPECT_EQ(SystemPaths::UserStateFolder(), homePath + "/.local/state/velmo/");
        // Asked without the trailing slash this time; IsPrivateFolder has to accept both forms.
        EXPECT_TRUE(SystemPaths::IsPrivateFolder(homePath + "/.local/state/velmo"));
    }
    {
        const ScopedVariable state("XDG_STATE_HOME", nullptr);
        const ScopedVariable homeVariable("HOME", nullptr);
        // With no home to build on, the result is empty and not a path relative to the working
        // folder.
        EXPECT_EQ(SystemPaths::UserStateFolder(), "");
    }
}
