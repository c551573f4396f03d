#include "control/WebRemote.h"

#include "app/base/DataFolders.h"
#include "ui/look/text/JsonText.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

WebRemote::WebRemote() : juce::Thread ("Zantu Mix Web Remote") {}

WebRemote::~WebRemote()
{
    alive->store (false);
    stop();
}

void WebRemote::runOnMessageThread (std::function<void()> fn)
{
    juce::MessageManager::callAsync (std::move (fn));
}

juce::File WebRemote::settingsFile() const
{
    if (settingsFileOverride != juce::File())
        return settingsFileOverride;
    return makeDataFolders().settingsFile.getSiblingFile ("webremote.json");
}

void WebRemote::loadSettings()
{
    // Read within its cap and refused when it nests too deeply for the parser's recursion.
    const auto text = JsonText::readCapped (settingsFile(), (size_t) maxSettingsBytes);
    const auto json = JsonText::parseShallow (text.value_or (juce::String()));

    enabled = (bool) json["enabled"];
    const auto portValue = json["port"];
    const double p = portValue.isVoid() ? (double) defaultPort : (double) portValue;
    port = std::isfinite (p) ? (int) juce::jlimit ((double) lowestPort, (double) highestPort, p) : defaultPort;
    if (port < lowestPort + 1)
        port = lowestPort;
    pin = json["pin"].toString();
    if (pin.length() != 6)
        pin = makePin();
    tokens.clear();
    if (auto* list = json["tokens"].getArray())
        for (auto& t : *list)
            if (t.toString().isNotEmpty()) // an empty token would pair any device that sends none
                tokens.add (t.toString());
}

bool WebRemote::saveSettings() const
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("enabled", enabled);
    root->setProperty ("port", port);
    root->setProperty ("pin", pin);
    juce::Array<juce::var> list;
    for (auto& t : tokens)
        list.add (t);
    root->setProperty ("tokens", list);
    const auto text = juce::JSON::toString (juce::var (root));

    const auto file = settingsFile();
    if (! file.getParentDirectory().createDirectory())
        return false;
    const auto temp = file.getSiblingFile (file.getFileName() + ".tmp");
    temp.deleteFile();
    // The file holds the PIN and the paired devices' tokens: created for the user alone.
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const auto* bytes = text.toRawUTF8();
    const auto size = (ssize_t) text.getNumBytesAsUTF8();
    const bool written = ::write (fd, bytes, (size_t) size) == size;
    ::close (fd);
    if (! written || ! temp.moveFileTo (file))
    {
        temp.deleteFile();
        return false;
    }
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
    return true;
}

juce::String WebRemote::makePin()
{
    // Rejection sampling keeps the draw uniform over 900000 values.
    constexpr uint32_t range = 900000;
    constexpr uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    for (;;)
    {
        uint32_t r = 0;
        if (::getrandom (&r, sizeof (r), 0) != (ssize_t) sizeof (r))
            continue;
        if (r < limit)
            return juce::String (100000 + r % range);
    }
}

void WebRemote::ignoreBrokenPipes()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_IGN;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGPIPE, &action, nullptr);
}

bool WebRemote::start()
{
    if (running.load())
        return true;
    auto socket = std::make_unique<juce::StreamingSocket>();
    if (! socket->createListener (port))
        return false;
    listener = std::move (socket);
    running.store (true);
    startThread();
    return true;
}

void WebRemote::stop()
{
    signalThreadShouldExit();
    if (listener != nullptr)
        listener->close();
    stopThread (2000);
    listener.reset();
    running.store (false);
}

void WebRemote::run()
{
    while (! threadShouldExit() && listener != nullptr)
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener->waitForNextConnection());
        if (connection == nullptr)
            break;
        ++acceptedConnections;
        connection->close();
    }
}

bool WebRemote::publishState (const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    if (text == stateText)
        return false;
    stateText = text;
    ++stateVersion;
    return true;
}

void WebRemote::publishControlList (const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    controlListText = text;
}
