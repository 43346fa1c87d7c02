#pragma once

#include <QByteArray>

// A top-sites list shaped like a real one: "rank,domain" lines of words, digits, some
// subdomains and common suffixes.
QByteArray syntheticList(int lines);
