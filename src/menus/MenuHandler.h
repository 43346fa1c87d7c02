#pragma once

#include <QString>

class MenuBar;

// Something that handles menu commands by item name: a window or the application object.
class MenuHandler
{
public:
    virtual ~MenuHandler() = default;

    // Whether this object has a handler for the item.
    virtual bool hasMenuHandler(const QString &item) const = 0;
    // Runs the item's handler; true when the command was handled.
    virtual bool handleMenuCommand(const QString &item) = 0;
    // Adjusts the items this object is responsible for, each time a menu is about to show.
    virtual void Event_EnableMenuItems(MenuBar &bar) = 0;
};
