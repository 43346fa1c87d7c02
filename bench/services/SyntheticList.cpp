/*
 * Builds "rank,domain" lines with ranks counting from 1, each domain joined from a word, a number,
 * a second word and a suffix.
 */
#include "SyntheticList.h"

QByteArray syntheticList(int lines)
{
    static const char *suffixes[] = {".com", ".net", ".org", ".co.uk", ".de", ".io", ".com.br"};
    static const char *words[] = {"news", "shop", "cloud", "media", "tech",  "daily", "blog",
                                  "data", "live", "mail",  "photo", "video", "game",  "travel"};
    QByteArray text;
    text.reserve(qsizetype(lines) * 24);
    for (int i = 1; i <= lines; ++i) {
        text += QByteArray::number(i) + ',';
        if (i % 7 == 0)
            text += "www.";
        text += words[i % 14];
        text += QByteArray::number(i * 7919 % 1000003);
        text += words[(i / 14) % 14];
        text += suffixes[i % 7];
        text += '\n';
    }
    return text;
}
