#pragma once

#include "SiteDialog.h"
#include "platform/RecordSet.h"

// The Change Site dialog: edits a site's name, URL, note and halo colour, then brings the main
// window's list up to date.
class EditSite : public SiteDialog
{
    Q_OBJECT

public:
    EditSite();

    // The ID of the site to edit, as decimal text; set before Init().
    void setSiteID(const QString &id) { SiteID = id; }
    QString siteID() const { return SiteID; }
    bool haloChanged() const { return HaloChanged; }

    // Loads the site into the fields; closes the dialog when the site can't be read.
    void Init();
    void pbChangeColor_Action();

protected:
    void pbSave_Action() override;

private:
    void updateMainList();

    QString SiteID;
    RecordSet rs; // the site's row, as Init read it
    bool HaloChanged = false;
};
