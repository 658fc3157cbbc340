// The updater run as the player runs it: a child process against a sandbox
// installation, registry and home, with no display.

#include "Sandbox.h"

#include "support/KillableChild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Has no line break, so it fits the split lines of the log as it is; comparisons with raw output
// add their own.
std::string FoundDirectory(const std::string& path) { return "Updater found target directory at <" + path + ">"; }

// Checks each sample file byte for byte. EXPECT_TRUE on the comparison keeps a failure short:
// EXPECT_EQ would print the binary contents.
void ExpectRelease(const Sandbox& sandbox, const std::string& version) {
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(sandbox.InstalledFile(name) == sandbox.ReleaseFile(version, name)) << name << " is not " << version;
}

// One state of the registry that must be refused, with the exact text of the box it gives.
struct VersionCase {
  const char* what;
  std::optional<std::string> version; // nullopt: no such value
  bool removeKey;
  const char* box;
};

TEST(Updater, CarriesTheSamplePatchAsAFourMebibyteImage) {
  VEX_E2E_REQUIRE();
  const std::string program = ReadFile(UpdaterPath());
  const std::string patch = ReadFile(SamplePatch());
  // The size is 4 * 1024 * 1024 bytes. A wrong size ends the test here, since the search below
  // relies on having the right image.
  ASSERT_EQ(patch.size(), 4194304u);
  // The stream's first bytes name the first file, so they occur once.
  const std::size_t start = program.find(patch.substr(0, 64));
  ASSERT_NE(start, std::string::npos);
  // Finding the first 64 bytes does not show that the rest follows. This tells an image cut off by
  // the end of the program apart from one with different bytes.
  ASSERT_LE(start + patch.size(), program.size());
  EXPECT_TRUE(program.compare(start, patch.size(), patch) == 0);
}

TEST(Updater, RefusesEveryVersionButTheOneItPatches) {
  VEX_E2E_REQUIRE();
  // The version must match exactly: a blank, a missing part or an extra letter is refused just
  // like a missing value. Only 1.1.0 has a message of its own.
  const VersionCase cases[] = {
      {"already patched", std::string("1.1.0"), false, "Error: Veldra v1.1 is already installed!\n"},
      {"trailing blank", std::string("1.0.0 "), false, "Error: Patch requires Veldra v1.0\n"},
      {"short form", std::string("1.0"), false, "Error: Patch requires Veldra v1.0\n"},
      {"other letter case", std::string("1.0.0A"), false, "Error: Patch requires Veldra v1.0\n"},
      {"empty value", std::string(""), false, "Error: Patch requires Veldra v1.0\n"},
      {"no value", std::nullopt, false, "Error: Patch requires Veldra v1.0\n"},
      {"no key", std::nullopt, true, "Error: Patch requires Veldra v1.0\n"},
  };
  for (const VersionCase& c : cases) {
    Sandbox sandbox;
    sandbox.InstallRelease();
    sandbox.SetValue("Version", c.version);
    sandbox.SetValue("Path", sandbox.Install());
    // Has to come after the values are set, because SetValue creates the key again when it writes
    // one.
    if (c.removeKey) sandbox.RemoveKey();
    const ChildResult run = sandbox.Run(UpdaterPath());
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.box) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    // Nothing was logged, so the log file was never opened.
    EXPECT_FALSE(sandbox.HasLog()) << c.what;
    if (!c.removeKey) {
      EXPECT_EQ(sandbox.Value("Version"), c.version) << c.what;
    }
    ExpectRelease(sandbox, "1.0");
  }
}

TEST(Updater, RefusesAnInstallationWithoutAPath) {
  VEX_E2E_REQUIRE();
  // A missing Path and an empty one must be refused alike; the first element is nullopt, which
  // makes SetValue remove the value. No release is installed, as the updater should stop before it
  // needs a file.
  for (const std::optional<std::string>& path : {std::optional<std::string>(), std::optional<std::string>("")}) {
    Sandbox sandbox;
    sandbox.SetValue("Version", std::string("1.0.0"));
    sandbox.SetValue("Path", path);
    const ChildResult run = sandbox.Run(UpdaterPath());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: Unable to read Veldra directory registry key\n");
    // Unlike a refused version, this failure comes after the version was accepted, so that one
    // line is in the output and in the log.
    EXPECT_EQ(run.out, "Updater found correct version\n");
    EXPECT_EQ(sandbox.LogLines(), std::vector<std::string>{"Updater found correct version"});
    EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
  }
}

TEST(Updater, PatchesTheInstallationAndRecordsTheNewVersion) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  sandbox.InstallRelease();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());

  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Success: Patch Successful\n");
  // The progress line goes to standard output alone; the log compared below has just the first two
  // lines.
  EXPECT_EQ(run.out, "Updater found correct version\n" + FoundDirectory(sandbox.Install()) +
                         "\nPatching to Veldra v1.1 ...\n");
  EXPECT_EQ(sandbox.LogLines(),
            (std::vector<std::string>{"Updater found correct version", FoundDirectory(sandbox.Install())}));
  ExpectRelease(sandbox, "1.1");
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.1.0"));
  // Recording the version must leave the installer's other value as it was.
  EXPECT_EQ(sandbox.Value("Path"), sandbox.Install());

  // The second run stops at the version check.
  const ChildResult again = sandbox.Run(UpdaterPath());
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "Error: Veldra v1.1 is already installed!\n");
  EXPECT_EQ(again.out, "");
  ExpectRelease(sandbox, "1.1");
}

TEST(Updater, AFailedFileRestoresTheFilesAlreadyPatched) {
  VEX_E2E_REQUIRE();
  // One way to damage the library, the third of the four files: two files are patched before the
  // failure and must be restored, and one is never reached.
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* error;
  };
  // The first case drops the last byte, so the length alone gives it away. The second flips one
  // bit of the middle byte with 0x20, which is sure to change the byte but keeps the length, so
  // only a check of the content can find it.
  const Damage damages[] = {
      {"replaced by a file of another length", [](std::string& bytes) { bytes.resize(bytes.size() - 1); },
       "[Error] Source [File: VeldraCore.dll] not found"},
      {"edited by hand with its length kept",
       [](std::string& bytes) { bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20); },
       "[Error] Source [File: VeldraCore.dll] has unexpected content"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    Sandbox sandbox;
    sandbox.InstallRelease();
    sandbox.SetValue("Version", std::string("1.0.0"));
    sandbox.SetValue("Path", sandbox.Install());
    // Keeps the damaged bytes, so that the test can show later that the updater left them as they
    // were.
    std::string library = sandbox.InstalledFile("VeldraCore.dll");
    damage.apply(library);
    WriteFile(sandbox.Install() + "/VeldraCore.dll", library);

    const ChildResult run = sandbox.Run(UpdaterPath());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kApplyFailed);
    const std::vector<std::string> lines = {
        "Updater found correct version",
        FoundDirectory(sandbox.Install()),
        damage.error,
        "[Warning] Patch application failed, attempting to restore",
        "[Warning] Successfully restored [File: Veldra.exe]",
        "[Warning] Successfully restored [File: VeldraGame.exe]",
    };
    EXPECT_EQ(sandbox.LogLines(), lines);
    // Standard output has the same lines, and the progress line once the
    // patch has loaded.
    std::vector<std::string> out = lines;
    // Index 2 is behind the version and folder lines and before the error: the image has loaded by
    // then, but no file has failed yet.
    out.insert(out.begin() + 2, "Patching to Veldra v1.1 ...");
    EXPECT_EQ(Lines(run.out), out);
    // The first two are back to their exact bytes, the failing one and the
    // archive after it untouched.
    EXPECT_TRUE(sandbox.InstalledFile("Veldra.exe") == sandbox.ReleaseFile("1.0", "Veldra.exe"));
    EXPECT_TRUE(sandbox.InstalledFile("VeldraGame.exe") == sandbox.ReleaseFile("1.0", "VeldraGame.exe"));
    EXPECT_TRUE(sandbox.InstalledFile("VeldraCore.dll") == library);
    EXPECT_TRUE(sandbox.InstalledFile("resources.bin") == sandbox.ReleaseFile("1.0", "resources.bin"));
    // The version stays, so the updater can run again once the cause is gone.
    EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));

    // Puts the undamaged library back. The registry still says 1.0.0, so the retry passes the
    // version check without further help.
    sandbox.InstallRelease();
    const ChildResult retry = sandbox.Run(UpdaterPath());
    EXPECT_EQ(retry.status, 0);
    ExpectRelease(sandbox, "1.1");
  }
}

TEST(Updater, APathThatIsNoFolderPatchesNothingWhereverItStarts) {
  VEX_E2E_REQUIRE();
  struct Case {
    const char* what;
    bool file;  // Path names a file instead of a missing folder
    const char* reason;
  };
  const Case cases[] = {{"missing folder", false, "no such folder"}, {"a file", true, "not a folder"}};
  for (const Case& c : cases) {
    Sandbox sandbox;
    const std::string target = sandbox.Root() + "/not-installed";
    if (c.file) WriteFile(target, "not a folder");
    sandbox.SetValue("Version", std::string("1.0.0"));
    sandbox.SetValue("Path", target);
    // The folder it starts in holds release 1.0: none of it may be patched.
    const std::string elsewhere = sandbox.Root() + "/elsewhere";
    fs::create_directories(elsewhere);
    for (const std::string& name : SampleFiles()) fs::copy_file(SampleRelease("1.0") + "/" + name, elsewhere + "/" + name);

    // The updater starts in a folder whose files would pass its checks. If it went on after
    // failing to enter the target, names relative to the working folder would lead to these files
    // and they would be patched.
    const ChildResult run = sandbox.Run(UpdaterPath(), elsewhere);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, kApplyFailed) << c.what;
    // There are no restore lines, because the run ends before the first file is touched.
    EXPECT_EQ(sandbox.LogLines(), (std::vector<std::string>{
                                      "Updater found correct version",
                                      FoundDirectory(target),
                                      "[Error] Cannot enter the installation folder <" + target + ">: " + c.reason,
                                  }))
        << c.what;
    for (const std::string& name : SampleFiles())
      EXPECT_TRUE(ReadFile(elsewhere + "/" + name) == sandbox.ReleaseFile("1.0", name)) << c.what << ": " << name;
    // A missing folder must not be created, and a file in its place must not be removed.
    EXPECT_EQ(fs::exists(target), c.file) << c.what;
    EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0")) << c.what;
  }
}

// Another process holding the installation's lock, as a running update does.
class LockHolder {
public:
  explicit LockHolder(const Sandbox& sandbox)
      : marker(sandbox.Root() + "/locked"),
        child({HelperPath("file_probe"), "hold-lock", sandbox.Install(), marker}, ChildOptions()) {
    // The marker file tells that the helper has the lock; without this wait the updater could
    // start first and take it. 600 rounds of 50 ms allow the helper 30 seconds.
    for (int i = 0; i < 600 && !FileExists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FileExists(marker)) << "the lock was not taken";
  }
  // Ends the holder as a crash or a kill would.
  void Kill() {
    child.Kill();
    // Waiting for the end of the process matters: a run started while the holder is still dying
    // could find the lock taken.
    child.Wait();
  }

private:
  // Must stay declared before the child: members are initialised in the order of declaration, and
  // the child's arguments use this path.
  std::string marker;
  KillableChild child;
};

TEST(Updater, ASecondRunWhileAnUpdateHoldsTheLockRefusesAndWritesNothing) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  sandbox.InstallRelease();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());
  // The lock is held once the constructor returns, and it stays held until Kill, so the next run
  // is sure to meet it.
  LockHolder holder(sandbox);

  const ChildResult refused = sandbox.Run(UpdaterPath());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "Error: Another update of Veldra is running. Wait for it to finish, then run the updater again.\n");
  EXPECT_EQ(refused.out, "");
  // The running update's log is not cut: the refused run never opened it.
  EXPECT_FALSE(sandbox.HasLog());
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
  ExpectRelease(sandbox, "1.0");

  // A holder that is killed leaves no lock behind.
  holder.Kill();
  // The refused run changed neither the files nor the version, so the same installation can be
  // patched now without being set up again.
  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.1.0"));
  ExpectRelease(sandbox, "1.1");
}

TEST(Updater, AnImageThatDoesNotLoadIsRefusedBeforePatching) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  sandbox.InstallRelease();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());

  // The installation is a good one, and only the program differs from the successful test, so the
  // refusal must come from its image. The version and folder checks still pass first, as the
  // output shows.
  const ChildResult run = sandbox.Run(BrokenUpdaterPath());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Failed to read patch data\n");
  // The progress line is written only once the image has loaded.
  EXPECT_EQ(run.out, "Updater found correct version\n" + FoundDirectory(sandbox.Install()) + "\n");
  ExpectRelease(sandbox, "1.0");
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
}

TEST(Updater, SuccessIsReportedEvenWhenTheVersionCannotBeRecorded) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  sandbox.InstallRelease();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());
  // Comes after the values are set, since from here on they can only be read.
  sandbox.DenyWrites();
  // Fatal, because an updater that cannot read the old version would stop at the version check and
  // the rest would say nothing about recording.
  ASSERT_EQ(sandbox.Value("Version"), std::string("1.0.0"));

  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Success: Patch Successful\n");
  ExpectRelease(sandbox, "1.1");
  // The files are now new while the registry still names the old version. The second run below has
  // to cope with just this state.
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
  EXPECT_EQ(sandbox.LogLines(),
            (std::vector<std::string>{
                "Updater found correct version", FoundDirectory(sandbox.Install()),
                "[Error] Failed to record version 1.1.0 in the registry; run the updater again to record it"}));

  // Run again once the registry can be written: every file is found new and
  // left as it is (a rewrite would give it another inode than its link,
  // which keeps the extension: Windows tells programs by it in a file's mode),
  // and the version is recorded.
  sandbox.AllowWrites();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());
  // A hard link is a second name for the same file. Had the updater put a new file in place of the
  // first name, the link would still lead to the old one.
  for (const std::string& name : SampleFiles())
    fs::create_hard_link(sandbox.Install() + "/" + name, sandbox.Root() + "/link-" + name);
  const ChildResult again = sandbox.Run(UpdaterPath());
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(again.err, "Success: Patch Successful\n");
  // Only the second run's lines are expected, without the earlier error, so a run must start its
  // log afresh rather than add to it.
  std::vector<std::string> expected = {"Updater found correct version", FoundDirectory(sandbox.Install())};
  for (const std::string& name : SampleFiles()) expected.push_back("[File: " + name + "] is already up to date");
  EXPECT_EQ(sandbox.LogLines(), expected);
  // Equal bytes would not reveal a rewrite with the same content, so this asks whether both names
  // still lead to one file.
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(fs::equivalent(sandbox.Install() + "/" + name, sandbox.Root() + "/link-" + name))
        << name << " was rewritten";
  ExpectRelease(sandbox, "1.1");
  // The version is recorded even though no file needed a change, which is what running the updater
  // again is for.
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.1.0"));
}

} // namespace
