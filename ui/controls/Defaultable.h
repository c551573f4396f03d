#pragma once

// Defaultable: a control whose Alt + click sets a default value. Its
// right-click learn menu (FaderMidi::showMenuAtMouse) offers the same as an
// item, so the default is reached where the window manager keeps Alt + click
// for itself. Message thread.

class Defaultable
{
public:
    virtual ~Defaultable() = default;
    /** Sets the default value, as Alt + click does (with its change notification). */
    virtual void setToDefault() = 0;
};
