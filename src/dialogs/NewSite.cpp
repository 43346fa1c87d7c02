/*
 * Builds the Add Site dialog from the shared site fields plus two hint lines, and on Save inserts
 * the site into the category the main window shows. Save checks these in order: that no background
 * work is running, that there is a URL, that the URL isn't stored yet, that a main window exists,
 * and that a category is shown. The insert's outcome then either brings a message or hands the new
 * row to the main window, which ranks it.
 */
#include "NewSite.h"

#include "ColourSwatch.h"
#include "SiteListHost.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"
#include "store/SiteRecords.h"
#include "util/Halo.h"
#include "util/TextNumber.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A fieldsTop of 67 leaves room for the two hint lines placed at 8 and 33, each 20 high. Save
// moves down to 202.
NewSite::NewSite() : SiteDialog({QStringLiteral("Make a New Site"), {539, 241}, 67, 239, 202})
{
    QLabel *dragHint = addLabel(
        "Label2",
        QStringLiteral(
            "You can also just drag the site's icon from your browser and drop it onto the list."),
        {9, 8, 521, 20}, Qt::AlignHCenter);
    QPalette red = dragHint->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    dragHint->setPalette(red);
    addLabel(
        "Label3",
        QStringLiteral("The new site will be added to the category selected on the Main window."),
        {9, 33, 521, 20}, Qt::AlignHCenter);
    connect(pbChangeColor(), &QPushButton::clicked, this, &NewSite::pbChangeColor_Action);
}

void NewSite::pbChangeColor_Action()
{
    pickHaloColour();
}

void NewSite::pbSave_Action()
{
    // Saving::NewSite checks only writesRefused, so a rank request in flight doesn't block adding
    // a site.
    if (!maySave(Saving::NewSite))
        return;
    Platform &platform = Platform::instance();
    const QString url = tfURL()->text();
    if (url.isEmpty()) {
        platform.message(this, QStringLiteral("Please enter a URL."));
        return;
    }
    // This early check spares opening a main window for a duplicate. The insert reports UrlExists
    // as well.
    if (SiteRecords::urlStored(*db, url)) {
        platform.message(this, QStringLiteral("You have already added this site."));
        return;
    }
    // The site goes to the category the main window shows now; reaching a closed main window
    // opens a new one.
    SiteListHost *main = SiteListHost::reach();
    // A main window opened just now may have started work on the file at once.
    if (!maySave(Saving::NewSite))
        return;
    // With no finder installed, main is null, the category is empty, and Save stops at the next
    // message.
    const QString category = main ? main->selectedCategoryTag() : QString();
    if (category.isEmpty()) {
        platform.message(this, QStringLiteral("Please select or add a category first."));
        return;
    }
    const QString name = tfName()->text();
    const QString note = tfNote()->text();
    const QString halo = code::EncodeHalo(recHalo()->fillColour());
    const SiteRecords::Insertion added =
        SiteRecords::insertNew(*db, url, code::NumericValue(category),
                               {{QStringLiteral("Name"), name},
                                {QStringLiteral("URL"), url},
                                {QStringLiteral("Halo"), halo},
                                {QStringLiteral("Notes"), note}});
    if (added.outcome == SiteRecords::Insertion::CategoryGone) {
        // Another program deleted the category; the dialog keeps the site for another one.
        platform.message(
            this, QStringLiteral("Couldn't add %1: its category no longer exists.").arg(url));
        // main is not null here: a non-empty category could only come from it.
        main->categoryGone();
        return;
    }
    if (added.outcome == SiteRecords::Insertion::UrlExists) {
        platform.message(this, QStringLiteral("You have already added this site."));
        return;
    }
    // The dialog stays open with its fields, so Save can be pressed again.
    if (added.outcome == SiteRecords::Insertion::Failed) {
        platform.message(
            this, QStringLiteral("Someting went wrong. New site not added to database.\n\n") +
                      db->errorMessage());
        return;
    }
    main->showAddedSite(name, url, note, halo, added.id);
    // The dialog closes only after the main window has the new row.
    close();
}
