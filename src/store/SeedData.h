#pragma once

#include <QList>
#include <QString>

namespace store
{

struct SeedCategory {
    struct Site {
        QString name;
        QString url;
    };
    int id;
    QString name;
    QList<Site> sites;
};

// The example categories and sites a new database starts with, in insertion order.
const QList<SeedCategory> &seedCategories();

} // namespace store
