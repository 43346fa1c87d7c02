#pragma once

#include <QList>
#include <QString>

namespace store
{

struct SeedSite {
    QString name;
    QString url;
};

struct SeedCategory {
    int id;
    QString name;
    QList<SeedSite> sites;
};

// The example categories and sites a new database starts with, in insertion order.
const QList<SeedCategory> &seedCategories();

} // namespace store
