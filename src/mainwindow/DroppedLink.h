#pragma once

#include <QString>

#include <optional>

// A link dropped on the site list, cut down to the site it names.
struct DroppedLink {
    QString url;  // the text up to the first "/" from the ninth character on: scheme and host
    QString name; // the host label in front of the last dot, in title case

    // Reads dropped text, without any user name and password it carries; nullopt when it is
    // longer than 2,048 characters, is no http or https address (a bare host counts as http),
    // or holds no "/" at or after its ninth character.
    static std::optional<DroppedLink> read(const QString &text);
    // Each word's first letter upper case, the letters after it lower case.
    static QString titleCase(const QString &text);
};
