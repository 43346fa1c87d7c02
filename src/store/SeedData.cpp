/*
 * A fixed list of example categories, each with a set ID, a name and its sites as name and URL
 * pairs, from which a new database is seeded. The list is built once and handed out by reference,
 * and its order is the order in which the rows are inserted.
 */
#include "SeedData.h"

namespace store
{

// Returns the same list on every call, and the reference stays valid for the rest of the program
// because it names a function-local static.
const QList<SeedCategory> &seedCategories()
{
    // Built on the first call only; C++ runs this initialisation once, even when two threads call
    // at the same time. The five categories, with IDs 1 to 5, hold 24 sites in all. The IDs are
    // given explicitly because each seeded site's CategoryID is copied from its category's id,
    // while sites carry no ID of their own.
    static const QList<SeedCategory> seed = {
        {1,
         QStringLiteral("SEO"),
         {{QStringLiteral("SEOmoz"), QStringLiteral("https://moz.com/")},
          {QStringLiteral("SEO Book"), QStringLiteral("https://www.seobook.com/")},
          {QStringLiteral("Warrior Forum"), QStringLiteral("https://www.warriorforum.com/")},
          {QStringLiteral("Conversion Scientist"),
           QStringLiteral("https://conversionsciences.com/")},
          {QStringLiteral("Search Engine Land"), QStringLiteral("https://searchengineland.com/")}}},
        {2,
         QStringLiteral("Investing"),
         {{QStringLiteral("Business Insider"), QStringLiteral("https://www.businessinsider.com/")},
          {QStringLiteral("Seeking Alpha"), QStringLiteral("https://seekingalpha.com/")},
          {QStringLiteral("Calculated Risk"),
           QStringLiteral("https://www.calculatedriskblog.com/")},
          {QStringLiteral("The Motley Fool"), QStringLiteral("https://www.fool.com/")}}},
        {3,
         QStringLiteral("Shopping"),
         {{QStringLiteral("Amazon"), QStringLiteral("https://www.amazon.com/")},
          {QStringLiteral("PC Connection"), QStringLiteral("https://www.pcconnection.com/")},
          {QStringLiteral("Best Buy"), QStringLiteral("https://www.bestbuy.com/")},
          {QStringLiteral("Walmart"), QStringLiteral("https://www.walmart.com/")},
          {QStringLiteral("The Nerds"), QStringLiteral("https://www.thenerds.net/")}}},
        {4,
         QStringLiteral("Social Networks"),
         {{QStringLiteral("Facebook"), QStringLiteral("https://www.facebook.com/")},
          {QStringLiteral("LinkedIn"), QStringLiteral("https://www.linkedin.com/")},
          {QStringLiteral("Twitter"), QStringLiteral("https://twitter.com/")},
          {QStringLiteral("BlackPlanet"), QStringLiteral("https://www.blackplanet.com/")},
          {QStringLiteral("Diaspora"), QStringLiteral("https://diasporafoundation.org/")}}},
        {5,
         QStringLiteral("News"),
         {{QStringLiteral("CNN"), QStringLiteral("https://www.cnn.com/")},
          {QStringLiteral("Fox"), QStringLiteral("https://www.foxnews.com/")},
          {QStringLiteral("HuffPo"), QStringLiteral("https://www.huffpost.com/")},
          {QStringLiteral("New York Times"), QStringLiteral("https://www.nytimes.com/")},
          {QStringLiteral("The Telegraph"), QStringLiteral("https://www.telegraph.co.uk/")}}},
    };
    return seed;
}

} // namespace store
