#pragma once

namespace tw {

// What the options dialog changes in the running main window; the window implements it.
class OptionsTarget
{
public:
    virtual ~OptionsTarget() = default;

    // The dialog changed the settings record it was given: the window shows it now (the editor's
    // font and colour, word wrap, which bars and panes are visible).
    virtual void applySettings() = 0;
    // The custom tag file was rewritten: the Custom Tags menu is built again from it.
    virtual void customTagsChanged() = 0;
};

} // namespace tw
