/*
 * Builds, once per process, a private D-Bus session bus with an unlocked gnome-keyring-daemon on
 * it, and takes both down at exit. The constructor works in order: folders and bus configuration,
 * a check for the tools, the bus and its address, the environment variable, then the keyring,
 * polled until it owns its name. A step that fails stores its message in why and returns early,
 * and running() only tests whether why stayed empty.
 */
#pragma once

// A Secret Service of the test binary's own: a session bus (no activatable
// services) in a temporary folder with an unlocked keyring on it, named in
// this process's DBUS_SESSION_BUS_ADDRESS. Started at the first get() and
// kept to the end of the binary: the process keeps one connection to its
// session bus. reason() says why it could not start (tests then skip).

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace testkit
{
class PrivateKeyring
{
public:
    static PrivateKeyring& get()
    {
        // Constructed once even when several threads make the first call, and destroyed at normal
        // process exit, which is when the daemons are ended.
        static PrivateKeyring keyring;
        return keyring;
    }

    bool running() const { return why.isEmpty(); }
    const juce::String& reason() const { return why; }

    ~PrivateKeyring()
    {
        // The keyring is a client of the bus, so it goes first. An early return from the
        // constructor still leads here, hence the isRunning() test for a daemon that was not
        // started.
        for (auto* daemon : { &keyringDaemon, &busDaemon })
            if (daemon->isRunning())
            {
                daemon->kill();
                daemon->waitForProcessToFinish (10000);
            }
        // The sockets too, which juce::File's walk does not list.
        std::error_code ignored;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }

private:
    PrivateKeyring()
    {
        // Process 4321 gets zantu-keyring-4321, or a variant of it if that exists already, so test
        // binaries running side by side have folders of their own.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-keyring-" + juce::String ((int) ::getpid()), "");
        const auto run = folder.getChildFile ("run"), data = folder.getChildFile ("data");
        run.createDirectory();
        data.createDirectory();
        run.setExecutePermission (true);
        const auto config = folder.getChildFile ("bus.conf");
        config.replaceWithText ("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:path="
                                + run.getChildFile ("bus").getFullPathName()
                                + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                  "</policy></busconfig>\n");
        for (const char* tool : { "/usr/bin/dbus-daemon", "/usr/bin/gnome-keyring-daemon", "/usr/bin/dbus-send" })
            if (! juce::File (tool).existsAsFile())
            {
                why = juce::String (tool) + " is not installed";
                return;
            }
        // --nofork keeps the daemon as the child that kill() reaches, and --print-address=1 sends
        // the address to the standard output that readLine() reads.
        if (! busDaemon.start (juce::StringArray { "/usr/bin/dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config.getFullPathName() },
                               juce::ChildProcess::wantStdOut))
        {
            why = "dbus-daemon did not start";
            return;
        }
        const auto address = readLine (busDaemon, 30000);
        if (! address.startsWith ("unix:"))
        {
            why = "the private session bus gave no address";
            return;
        }
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
        // exec: the daemon is the process started here, so its end is ours to make.
        const auto line = "exec env XDG_RUNTIME_DIR='" + run.getFullPathName() + "' XDG_DATA_HOME='" + data.getFullPathName() + "' HOME='"
                          + folder.getFullPathName() + "' /usr/bin/gnome-keyring-daemon --foreground --unlock --components=secrets <<EOF\npw\nEOF\n";
        // No output stream is asked for, as nothing here reads one; readiness is judged by the
        // name appearing on the bus.
        if (! keyringDaemon.start (juce::StringArray { "/bin/sh", "-c", line }, 0))
        {
            why = "gnome-keyring-daemon did not start";
            return;
        }
        const auto end = juce::Time::getMillisecondCounterHiRes() + 30000;
        while (! serviceOwned())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end || ! keyringDaemon.isRunning())
            {
                why = "the keyring did not appear on the private bus";
                return;
            }
            juce::Thread::sleep (20);
        }
    }

    static juce::String readLine (juce::ChildProcess& process, int timeoutMs)
    {
        juce::String line;
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (! line.contains ("\n") && juce::Time::getMillisecondCounterHiRes() < end && process.isRunning())
        {
            // Byte by byte, because the daemon keeps its output open after the address: reading to
            // the end would wait until it exits.
            char c = 0;
            if (process.readProcessOutput (&c, 1) == 1)
                line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
        }
        return line.trim();
    }

    // Asks the bus itself whether the name has an owner. dbus-send inherits this process's
    // environment, so --session means the private bus only after the constructor has set the
    // address. A failed query counts as not owned, and the constructor's loop asks again.
    static bool serviceOwned()
    {
        juce::ChildProcess ask;
        if (! ask.start (juce::StringArray { "/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets" }))
            return false;
        const auto reply = ask.readAllProcessOutput();
        ask.waitForProcessToFinish (10000);
        return reply.contains ("boolean true");
    }

    juce::File folder;
    juce::ChildProcess busDaemon, keyringDaemon;
    juce::String why;
};
} // namespace testkit
