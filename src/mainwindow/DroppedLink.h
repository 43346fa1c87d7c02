#pragma once

#include <QString>

#include <optional>

// A link dropped on the site list, cut down to the site it names.
struct DroppedLink {
    QString url;  // the text up to the first "/" from the ninth character on: scheme and host
    QString name; // the host label in front of the last dot, in title case

    // Reads dropped text; nullopt when it holds no "/" at or after its ninth character.
    static std::optional<DroppedLink> read(const QString &text);
    // Each word's first letter upper case, the letters after it lower case.
    static QString titleCase(const QString &text);
};
