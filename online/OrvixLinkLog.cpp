#include "online/OrvixLinkLog.h"

#include "platform/TextFiles.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

std::mutex& OrvixLinkLog::lock()
{
    static std::mutex m;
    return m;
}

juce::String OrvixLinkLog::timeStamp (juce::Time time)
{
    const auto ms = time.toMilliseconds();
    const std::time_t seconds = (std::time_t) (ms / 1000);
    std::tm local {};
    localtime_r (&seconds, &local);
    char text[32] {};
    std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S.", &local);
    return juce::String (text) + juce::String ((int) (ms % 1000)).paddedLeft ('0', 3);
}

void OrvixLinkLog::write (const juce::File& logFile, const juce::String& message)
{
    if (logFile == juce::File())
        return;
    const auto line = (timeStamp (juce::Time::getCurrentTime()) + "  " + message.trimEnd() + "\n").toStdString();
    const std::lock_guard<std::mutex> held (lock());
    const int fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < line.size())
    {
        const ssize_t n = ::write (fd, line.data() + done, line.size() - done);
        if (n <= 0)
            break;
        done += (size_t) n;
    }
    ::close (fd);
}

void OrvixLinkLog::rotate (const juce::File& folder)
{
    const std::lock_guard<std::mutex> held (lock());
    folder.createDirectory();
    const auto log = folder.getChildFile (fileName);
    if (log.existsAsFile() && log.getSize() > rotateAboveBytes)
        platform::renameOver (log, folder.getChildFile (oldFileName)); // the older log goes in the same step
}
