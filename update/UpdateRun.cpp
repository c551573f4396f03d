/*
 * Turns a verified release record into a staged copy of the program beside the installed one. run
 * drives the steps in a fixed order: reuse or download the archive, vet its entry names, unpack
 * it, vet the links on disk, check the identity of the unpacked program, then copy it into place.
 * The first failure ends the run with its text in the outcome. Unpacking and copying are done by
 * child processes through runProcess, and the hooks' stop flag is polled during hashing,
 * downloading and those child runs.
 */
#include "update/UpdateRun.h"

#include "platform/HttpsRequest.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFile.h"
#include "platform/Sha256.h"
#include "platform/TextFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* cannotWrite = "Cannot write the update folder.";
constexpr const char* unreachable = "The update server could not be reached.";
constexpr const char* notAnnounced = "The downloaded file is not the announced one.";
constexpr const char* notUnpacked = "The update could not be unpacked.";
// The system's own programs, by their paths: the search path is the user's environment.
constexpr const char* unzipProgram = "/usr/bin/unzip";
constexpr const char* copyProgram = "/bin/cp";

bool stopped (const UpdateRun::Hooks& hooks) { return hooks.stop != nullptr && hooks.stop->load(); }

// The size is compared first, so a file of the wrong length is refused without being read. A
// stopped hash comes back empty and counts as a mismatch, which is why run looks at the stop flag
// again after a false result.
bool matches (const juce::File& file, const Ota::Release& release, const std::atomic<bool>* stop)
{
    return file.existsAsFile() && file.getSize() == release.size
           && UpdateRun::sha256OfFile (file, stop).equalsIgnoreCase (release.sha256);
}

/** True when every entry of the archive stays inside the folder it is unpacked
    into: no absolute name, no ".." step, nothing stored below a link. */
bool entriesStayInside (const juce::File& archive, const std::atomic<bool>* stop)
{
    // The first listing gives bare names and the second gives modes; they are joined by index
    // further down, so both must succeed.
    juce::String names, details;
    if (! UpdateRun::runProcess ({ unzipProgram, "-Z1", archive.getFullPathName() }, &names, stop)
        || ! UpdateRun::runProcess ({ unzipProgram, "-Zs", archive.getFullPathName() }, &details, stop))
        return false;
    juce::StringArray entries, links;
    entries.addLines (names);
    entries.removeEmptyStrings (false);
    if (entries.isEmpty())
        return false;
    // The short listing gives one line per entry, in the same order, beginning
    // with the mode ("l" for a link) between a header line and a total line.
    juce::StringArray lines;
    lines.addLines (details);
    juce::StringArray modes;
    for (const auto& line : lines)
        if (line.length() > 10 && juce::String ("-dl").containsChar (line[0]) && line.substring (1, 10).containsOnly ("rwxsStT-"))
            modes.add (line);
    // A line whose mode is not recognised is left out of modes, so unequal counts mean that names
    // and modes can no longer be paired and the archive is refused.
    if (modes.size() != entries.size())
        return false;
    // Entries are compared in one spelling: "a//b", "a/./b" and "a/b/" all name "a/b".
    juce::StringArray normalised;
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if (e.startsWithChar ('/') || e.containsChar ('\\'))
            return false;
        // The ".." test looks at whole steps, so "a..b" passes, while "a/../b" is refused even
        // though it would end up inside.
        juce::StringArray steps;
        steps.addTokens (e, "/", {});
        if (steps.contains (".."))
            return false;
        steps.removeEmptyStrings();
        steps.removeString (".");
        const auto name = steps.joinIntoString ("/");
        normalised.add (name);
        if (modes[i][0] == 'l')
            links.add (name);
    }
    // With a link "data", the entry "data/x" would be written through the link to wherever it
    // points. The added slash keeps "database/x" from matching. All links are gathered before this
    // loop, so the order of entries in the archive does not matter.
    for (const auto& e : normalised)
        for (const auto& link : links)
            if (e.startsWith (link + "/"))
                return false;
    return true;
}

/** True when no link under root points outside it: each link's target is resolved on the disk,
    through any links on its way, so a chain of relative links cannot step out. A loop or an
    unreadable chain counts as outside. */
bool linksStayInside (const juce::File& root)
{
    std::error_code error;
    // Link targets are compared as resolved paths, so the root has to be resolved too; otherwise a
    // link in the root's own path would make everything look outside.
    const auto top = std::filesystem::canonical (root.getFullPathName().toStdString(), error);
    if (error)
        return false;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto& f = entry.getFile();
        if (! f.isSymbolicLink())
            continue;
        // An absolute target is refused even when it lies under root: the tree is copied elsewhere
        // later, and such a link would still name the old place.
        if (f.getNativeLinkedTarget().startsWithChar ('/'))
            return false;
        const auto real = std::filesystem::weakly_canonical (f.getFullPathName().toStdString(), error);
        if (error)
            return false;
        // For a top of "/u/unpacked", "/u/unpacked/app/x" becomes "app/x" and passes, while
        // "/u/other" becomes "../other" and is refused by its first step.
        const auto inside = real.lexically_relative (top);
        if (inside.empty() || *inside.begin() == "..")
            return false;
    }
    return true;
}

// Thins out progress calls to one per band of five percent. After 10 is reported, 11 to 14 stay
// silent and 15 is reported; last starts at -1 so that the first value gets through. It holds a
// reference to the hooks and must not outlive them.
struct Progress
{
    const UpdateRun::Hooks& hooks;
    int last = -1;

    void report (int percent)
    {
        if (last >= 0 && percent / 5 == last / 5)
            return;
        last = percent;
        if (hooks.progress)
            hooks.progress (percent);
    }
};

// Writes to a ".part" sibling and renames it only once size and digest match, so an incomplete
// transfer does not take the archive's name. Returns an empty string on success, otherwise the
// failure text. A text set inside the receiver takes precedence over the transfer's own result.
juce::String download (const UpdateRun::Job& job, const UpdateRun::Hooks& hooks, const juce::File& archive)
{
    const auto& release = job.release;
    const auto part = archive.getSiblingFile (archive.getFileName() + ".part");
    part.deleteFile();

    juce::String error;
    bool opened = false;
    long status = 0;
    juce::int64 total = 0;
    Progress progress { hooks };
    std::unique_ptr<juce::FileOutputStream> out;

    platform::HttpsRequest::Options options;
    options.connectTimeoutMs = 15000;
    options.maxRedirects = 3;
    options.status = &status;
    if (hooks.stop != nullptr)
        options.cancelled = [stop = hooks.stop]
        { return stop->load(); };
    const auto result = platform::HttpsRequest::get (release.url, options, [&] (const char* data, size_t n)
                                                     {
        if (stopped (hooks))
        {
            error = "Cancelled.";
            return false;
        }
        // The status is judged on the first block, before the file is created, so the body of an
        // error page is not written to disk. Status 0 is let through here and in the check after
        // the transfer.
        if (! opened)
        {
            opened = true;
            if (status != 0 && status != 200)
            {
                error = unreachable;
                return false;
            }
            out = std::make_unique<juce::FileOutputStream> (part, 16384);
            if (! out->openedOk())
            {
                error = cannotWrite;
                return false;
            }
        }
        total += (juce::int64) n;
        if (total > release.size)
        {
            // More than announced: stop at this read; the ".part" stays until the next download.
            error = notAnnounced;
            return false;
        }
        if (! out->write (data, n))
        {
            error = cannotWrite;
            return false;
        }
        // The product is formed in 64 bits: at 1610612736 bytes, total * 100 is 161061273600, far
        // beyond an int. Only the quotient is narrowed.
        progress.report ((int) (total * 100 / release.size));
        return true; });

    if (out != nullptr)
    {
        // Up to 16384 bytes may still be buffered, so a full disk can show up only at this flush.
        // The stream is then closed before the file is hashed and renamed.
        out->flush();
        if (out->getStatus().failed() && error.isEmpty())
            error = cannotWrite;
        out.reset();
    }
    if (error.isNotEmpty())
    {
        if (error != notAnnounced)
            part.deleteFile();
        return error;
    }
    using R = platform::HttpsRequest::Result;
    if (result == R::noConnection || (status != 0 && status != 200))
    {
        part.deleteFile();
        return unreachable;
    }
    if (result == R::cancelled || stopped (hooks))
        return "Cancelled.";
    // The digest is taken from the file on disk, so it covers the writing as well as the transfer;
    // a body that ended early already fails on size.
    if (! matches (part, release, hooks.stop))
    {
        part.deleteFile();
        return notAnnounced;
    }
    if (! platform::renameOver (part, archive))
        return cannotWrite;
    return {};
}
} // namespace

namespace UpdateRun
{
juce::File updateFolder() { return platform::PlatformPaths::library (platform::PlatformPaths::appFolderName).getChildFile ("Updates/Duvu"); }

juce::File stagedPath (const juce::File& currentApp, const juce::String& version)
{
    // For an install folder "Duvu" and version "2.5.5" this gives ".Duvu.update-2.5.5" in the same
    // parent folder.
    return currentApp.getSiblingFile ("." + currentApp.getFileName() + ".update-" + version);
}

// An empty result stands for an unreadable file, text that does not parse, a missing key or a
// value that is not a string; a number is not converted.
juce::String readReleaseKey (const juce::File& folder, const juce::String& key)
{
    const auto file = folder.getChildFile ("release.json");
    const auto text = platform::readTextFile (file, 65536);
    if (! text)
        return {};
    const auto root = Ota::parseBoundedJson (*text);
    if (! root.isObject())
        return {};
    const auto& v = root[juce::Identifier (key)];
    return v.isString() ? v.toString().trim() : juce::String();
}

juce::String verifyUnpackedApp (const juce::File& newApp, const juce::File& currentApp, const juce::String& version)
{
    // A link is refused even when it leads to a folder, because the later "cp -a" would copy the
    // link and not the program.
    if (newApp.getFullPathName().isEmpty() || ! newApp.isDirectory() || newApp.isSymbolicLink())
        return "The update does not contain " + currentApp.getFileName() + ".";
    const auto app = readReleaseKey (currentApp, "app");
    // The installed program's own name must be present: without the empty test, two folders that
    // both lack "app" would compare as equal.
    if (app.isEmpty() || readReleaseKey (newApp, "app") != app)
        return "The update is for another application.";
    // The comparison is by number with missing parts read as 0, so "2.6" inside the update matches
    // an announced "2.6.0".
    if (Ota::compareVersions (readReleaseKey (newApp, "version"), version) != 0)
        return "The version inside the update is not the announced one.";
    return {};
}

// Reads in blocks of 65536 bytes, so memory use does not grow with the archive and a stop request
// is noticed between blocks. An empty string means the file did not open or the hash was stopped;
// an empty file still has a digest.
juce::String sha256OfFile (const juce::File& file, const std::atomic<bool>* stop)
{
    const auto in = platform::openRegularFileStream (file);
    if (in == nullptr)
        return {};
    Sha256 digest;
    juce::HeapBlock<char> buffer (65536);
    for (;;)
    {
        if (stop != nullptr && stop->load())
            return {};
        const int n = in->read (buffer, 65536);
        if (n <= 0)
            break;
        digest.update (buffer, (size_t) n);
    }
    return Sha256::toHex (digest.finish());
}

// Starts the program directly, without a shell, so paths with spaces or quotes need no escaping.
// True means that it exited by itself with code 0 within timeoutMs. Output holds standard output
// and standard error together, and is also filled when the started program fails.
bool runProcess (const juce::StringArray& argv, juce::String* output, const std::atomic<bool>* stop, int timeoutMs)
{
    if (argv.isEmpty())
        return false;
    // The strings are complete before any pointer into them is taken, since growth of the vector
    // could move them. All of this happens before fork because the child must not allocate.
    std::vector<std::string> storage;
    for (const auto& a : argv)
        storage.push_back (a.toStdString());
    std::vector<char*> args;
    for (auto& s : storage)
        args.push_back (s.data());
    args.push_back (nullptr);

    int fds[2];
    // Close-on-exec keeps these descriptors out of programs that other threads start meanwhile.
    // The copies dup2 makes as 1 and 2 do not inherit the flag, so they survive the exec.
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
    {
        close (fds[0]);
        close (fds[1]);
        return false;
    }
    if (pid == 0)
    {
        // Only async-signal-safe calls from here on.
        const int devNull = open ("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2 (devNull, 0);
        dup2 (fds[1], 1);
        dup2 (fds[1], 2);
        // The child keeps none of the program's other descriptors (devices, sockets).
        for (int fd = 3; fd < 1024; ++fd)
            close (fd);
        // execvp returns only when it fails; 127 then reaches the parent as an ordinary non-zero
        // exit. _exit skips the exit handlers and buffered output copied from the parent.
        execvp (args[0], args.data());
        _exit (127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close (fds[1]);

    // Read and wait under one deadline: a child that keeps its output open
    // past it, or a stop request, ends in a kill.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    juce::MemoryOutputStream collected;
    bool open = true, killed = false;
    int status = 0;
    bool reaped = false;
    while (! reaped)
    {
        if ((stop != nullptr && stop->load()) || juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            kill (pid, SIGKILL);
            killed = true;
            // The killed child is still waited for, so it does not remain as a zombie.
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            break;
        }
        // Output is drained before the exit is awaited: a child blocked on a full pipe would never
        // finish. The 50 ms poll bounds how long a stop request or the deadline goes unnoticed.
        if (open)
        {
            pollfd p { fds[0], POLLIN, 0 };
            if (poll (&p, 1, 50) > 0)
            {
                char buffer[4096];
                const auto n = read (fds[0], buffer, sizeof (buffer));
                if (n > 0)
                    collected.write (buffer, (size_t) n);
                else if (n == 0 || errno != EINTR)
                    open = false;
            }
            continue;
        }
        // A child may close its output and keep running, so this wait does not block and the loop
        // keeps checking the deadline.
        const pid_t done = waitpid (pid, &status, WNOHANG);
        if (done == pid)
            reaped = true;
        else if (done < 0 && errno != EINTR)
            break;
        else
            juce::Thread::sleep (2);
    }
    close (fds[0]);
    if (output != nullptr)
        *output = collected.toString();
    return reaped && ! killed && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

Outcome run (const Job& job, const Hooks& hooks)
{
    Outcome o;
    const auto& release = job.release;
    if (! job.folder.createDirectory())
    {
        o.error = cannotWrite;
        return o;
    }
    const auto archive = job.folder.getChildFile (release.version + "-" + release.fileName);
    // An archive left by an earlier run is used again if it still has the announced size and
    // digest.
    if (! matches (archive, release, hooks.stop))
    {
        if (stopped (hooks))
            return { "Cancelled.", {} };
        if (o.error = download (job, hooks, archive); o.error.isNotEmpty())
            return o;
    }
    if (stopped (hooks))
        return { "Cancelled.", {} };

    const auto unpacked = job.folder.getChildFile ("unpacked");
    // Files left from an earlier run would otherwise mix with the new ones, since "-o" overwrites
    // but removes nothing.
    unpacked.deleteRecursively (false);
    // The order matters: names are vetted before anything is written, while links can be resolved
    // only once they are on disk.
    if (! unpacked.createDirectory() || ! entriesStayInside (archive, hooks.stop)
        || ! runProcess ({ unzipProgram, "-qq", "-o", archive.getFullPathName(), "-d", unpacked.getFullPathName() }, nullptr, hooks.stop)
        || ! linksStayInside (unpacked))
    {
        unpacked.deleteRecursively (false);
        o.error = stopped (hooks) ? "Cancelled." : notUnpacked;
        return o;
    }

    const auto newApp = unpacked.getChildFile (job.currentApp.getFileName());
    if (o.error = verifyUnpackedApp (newApp, job.currentApp, release.version); o.error.isNotEmpty())
        return o;
    // Only the program's folder is staged: a link leaving it would point beside the install.
    if (! linksStayInside (newApp))
    {
        // A link to "../other" passes the first check, being still inside "unpacked", and is
        // caught here, where the program's folder is the root.
        unpacked.deleteRecursively (false);
        o.error = notUnpacked;
        return o;
    }

    // The staged copy sits beside the install folder, on its filesystem, so
    // the install at quit is one rename.
    const auto staged = stagedPath (job.currentApp, release.version);
    // A staged copy from an earlier run has to go first, or the new files would be merged into it.
    if (staged.exists() && ! staged.deleteRecursively (false))
    {
        o.error = cannotWrite;
        return o;
    }
    // "-T" makes the staged path the copy itself, not a folder that receives it; "-a" keeps modes
    // and links.
    if (! runProcess ({ copyProgram, "-a", "-T", newApp.getFullPathName(), staged.getFullPathName() }, nullptr, hooks.stop))
    {
        staged.deleteRecursively (false);
        o.error = stopped (hooks) ? "Cancelled." : cannotWrite;
        return o;
    }
    // Set only after the whole copy succeeded, so a non-empty staged path names a complete copy.
    o.staged = staged;
    return o;
}
} // namespace UpdateRun
