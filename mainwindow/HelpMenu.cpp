/*
 * Fills values into help texts, puts the built-in manual on disk and shows the licence notices.
 * writePrivateCopy first has preparePrivateFolder check the folder, returns at once when
 * holdsExactly finds the bytes already there, and otherwise writes a temporary file and renames it
 * over the target. A failure on that path comes back as an empty File. The licence half is
 * separate: text feeds makeEditor, whose editor showWindow hands to a dialog.
 */
#include "mainwindow/HelpMenu.h"

#include "common/base/DataFolders.h"
#include "common/resources/BinaryData.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern const char zantuLicenceText[];
extern const int zantuLicenceText_size;

juce::String helpTextWithValues (const char* key, const juce::String& v, const juce::String& c)
{
    // v goes in first, so a "{c}" inside v is replaced by c too.
    return helpText (key).replace ("{v}", v).replace ("{c}", c);
}

namespace HelpManual
{
namespace
{
/** True when the folder is a directory of this user (not a link), now readable by the user only. */
bool preparePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (! folder.getParentDirectory().createDirectory())
        return false;
    // An existing name is let through here, whatever it is; the lstat below decides whether it
    // will do.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat looks at the name itself, so a link to a folder fails S_ISDIR.
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod (path.toRawUTF8(), 0700) == 0;
}

/** True when path names a regular file (not followed through a link) holding exactly the bytes. */
bool holdsExactly (const juce::String& path, const void* data, size_t size)
{
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool same = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (size_t) info.st_size == size;
    if (same)
    {
        // The extra byte keeps the buffer from being empty when size is 0.
        juce::HeapBlock<char> buffer (size + 1);
        size_t got = 0;
        while (got < size)
        {
            const auto n = ::read (fd, buffer.get() + got, size - got);
            if (n <= 0)
                break;
            got += (size_t) n;
        }
        same = got == size && std::memcmp (buffer.get(), data, size) == 0;
    }
    ::close (fd);
    return same;
}

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    for (size_t done = 0; done < size;)
    {
        // write may take only part of the bytes, so the loop goes on from done; a call interrupted
        // by a signal is repeated.
        const auto n = ::write (fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}
} // namespace

juce::File folder()
{
    return makeDataFolders().libraryFolder.getChildFile ("Manual");
}

Document forLanguage (int language)
{
    if (language == 1)
        return { BinaryData::ZantuMixManualid_pdf, BinaryData::ZantuMixManualid_pdfSize, "Zantu-Mix-Manual-id.pdf" };
    return { BinaryData::ZantuMixManualen_pdf, BinaryData::ZantuMixManualen_pdfSize, "Zantu-Mix-Manual-en.pdf" };
}

juce::File writePrivateCopy (const juce::File& dir, const juce::String& name, const void* data, size_t size)
{
    // The name must stay one plain entry of dir; refusing a leading dot also keeps targets apart
    // from the temporary names below.
    if (name.isEmpty() || name.containsChar ('/') || name.startsWithChar ('.') || ! preparePrivateFolder (dir))
        return {};
    const auto target = dir.getChildFile (name);
    if (holdsExactly (target.getFullPathName(), data, size))
        return target;

    // A fresh file under a name nobody else can have made in a folder only we can write to,
    // then moved over whatever the target name held (a link itself is replaced, not followed).
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // In the target's own folder, so the rename stays within one file system. The name a.pdf
        // gives .a.pdf. followed by a hex number that changes with each attempt.
        const auto temp = dir.getChildFile ("." + name + "." + juce::String::toHexString (juce::Time::getHighResolutionTicks() + attempt));
        const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The bytes are flushed to disk before the rename, so the target name is not given to a
        // half-written file.
        const bool written = writeAll (fd, data, size) && ::fsync (fd) == 0;
        const bool closed = ::close (fd) == 0;
        if (written && closed)
        {
            struct stat info
            {
            };
            // rename cannot put a file over a folder, so one at the target goes first; false keeps
            // the deletion from following links.
            if (::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
                target.deleteRecursively (false);
            if (::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
                return target;
        }
        ::unlink (temp.getFullPathName().toRawUTF8());
        return {};
    }
    return {};
}
} // namespace HelpManual

namespace Licences
{
namespace
{
constexpr int editorWidth = 720, editorHeight = 480;
} // namespace

juce::String text()
{
    return juce::String::fromUTF8 (zantuLicenceText, zantuLicenceText_size);
}

std::unique_ptr<juce::TextEditor> makeEditor()
{
    auto editor = std::make_unique<juce::TextEditor> ("licences");
    editor->setMultiLine (true, false);
    editor->setReadOnly (true);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (false);
    // Font and colours come before setText, because the editor applies them to text as it is
    // inserted.
    editor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (sectionBg));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (textNormal));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (sectionBorder));
    editor->setTitle ("Third-party licenses");
    editor->setText (text(), false);
    editor->setSize (editorWidth, editorHeight);
    return editor;
}

void showWindow (juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the editor from here and is deleted with it when closed; launchAsync returns
    // at once.
    options.content.setOwned (makeEditor().release());
    options.dialogTitle = "Third-Party Licenses";
    options.dialogBackgroundColour = juce::Colour (sectionBg);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.launchAsync();
}
} // namespace Licences
