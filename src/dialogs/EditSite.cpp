/*
 * Loads one site row into the site fields, lets the user pick a new halo colour, and writes all
 * four fields back on Save. Init keeps the row in rs, and Save takes the site's ID from it, so
 * nothing is written unless Init found the row. The outcome of the write decides whether the main
 * window drops the site, keeps its list as it was, or shows the new values.
 */
#include "EditSite.h"

#include "ColourSwatch.h"
#include "SiteListHost.h"
#include "platform/Code.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"
#include "store/SiteRecords.h"
#include "util/Halo.h"
#include "util/TextNumber.h"

#include <QLineEdit>
#include <QPushButton>

// The fields start 14 pixels down, and Save sits at 147, below the halo row, which ends at 14 + 98
// + 20 = 132.
EditSite::EditSite() : SiteDialog({QStringLiteral("Edit Site"), {539, 187}, 14, 246, 147})
{
    connect(pbChangeColor(), &QPushButton::clicked, this, &EditSite::pbChangeColor_Action);
}

void EditSite::Init()
{
    const auto rows =
        db->select(QStringLiteral("Select * from Site where ID=?"), {code::NumericValue(SiteID)});
    if (!rows || rows->isEmpty()) {
        Platform::instance().message(this, QStringLiteral("Can't find website record in databse."));
        close();
        return;
    }
    // The kept row is what pbSave_Action checks first: while it is empty, Save does nothing.
    rs = *rows;
    tfName()->setText(rs.text(0, QStringLiteral("Name")));
    tfURL()->setText(rs.text(0, QStringLiteral("URL")));
    tfNote()->setText(rs.text(0, QStringLiteral("Notes")));
    // A site without a halo keeps the colour the swatch shows.
    if (const auto colour = code::DecodeHalo(rs.text(0, QStringLiteral("Halo"))))
        recHalo()->setFillColour(*colour);
    // Filling the swatch here is not a change made by the user, so the flag starts out false. The
    // text fields, by contrast, have already enabled Save.
    HaloChanged = false;
}

void EditSite::pbChangeColor_Action()
{
    // Cancelling, or picking the same RGB, returns false and leaves the flag as it was.
    if (pickHaloColour())
        HaloChanged = true;
}

void EditSite::pbSave_Action()
{
    if (rs.isEmpty() || !maySave())
        return;
    const SiteRecords::Change saved =
        SiteRecords::update(*db, rs.integer(0, QStringLiteral("ID")),
                            {{QStringLiteral("Name"), tfName()->text()},
                             {QStringLiteral("URL"), tfURL()->text()},
                             {QStringLiteral("Notes"), tfNote()->text()},
                             {QStringLiteral("Halo"), code::EncodeHalo(recHalo()->fillColour())}});
    if (saved == SiteRecords::Change::SiteGone) {
        // Another program deleted the site: there is nothing left to edit, nor to list.
        Platform::instance().message(
            this, QStringLiteral("Couldn't save the changes to this site: it no longer exists."));
        if (SiteListHost *main = SiteListHost::existing())
            main->siteGone(SiteID);
        close();
        return;
    }
    if (saved == SiteRecords::Change::Failed) {
        // The list keeps showing what the database holds; the edits stay in the dialog.
        Platform::instance().message(this,
                                     QStringLiteral("Couldn't save the changes to this site.\n\n") +
                                         db->errorMessage());
        return;
    }
    // MainOpen is true only between the main window's Event_Open and Event_Close.
    if (code::MainOpen)
        updateMainList();
    close();
}

void EditSite::updateMainList()
{
    // With a changed halo the main window reloads the whole list; otherwise it edits the row's
    // name, URL and note in place.
    if (SiteListHost *main = SiteListHost::existing())
        main->showChangedSite(SiteID, tfName()->text(), tfURL()->text(), tfNote()->text(),
                              HaloChanged);
}
