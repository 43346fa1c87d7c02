/*
 * Lays out the site fields shared by the Add and Edit Site dialogs, at offsets from the design's
 * fieldsTop, and lets the user choose the halo colour through the platform's colour picker. Each
 * label is set as the buddy of the field or swatch beside it.
 */
#include "SiteDialog.h"

#include "ColourSwatch.h"
#include "platform/AnchoredPanel.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SiteDialog::SiteDialog(const Design &design) : EditingDialog(design.title, design.contentSize)
{
    const int top = design.fieldsTop;
    // Each label sits one pixel below its field. For example, with a top of 14 the URL label is at
    // 47 and its field at 46.
    auto labelled = [this, top](const char *labelName, const QString &caption, const char *name,
                                int labelTop, int fieldTop) {
        // Labels are right-aligned in a 78-pixel column ending before the fields, which start at x
        // 99.
        QLabel *label = addLabel(labelName, caption, {9, top + labelTop, 78, 20}, Qt::AlignRight);
        QLineEdit *field = addField(name, {99, top + fieldTop, 420, 22});
        label->setBuddy(field);
        return field;
    };
    m_tfName = labelled("lbName", QStringLiteral("Site Name:"), "tfName", 1, 0);
    m_tfURL = labelled("lbURL", QStringLiteral("Site URL:"), "tfURL", 33, 32);
    m_tfNote = labelled("lbNote", QStringLiteral("Site Note:"), "tfNote", 66, 65);

    QLabel *lbHalo =
        addLabel("lbHalo", QStringLiteral("Halo Color:"), {9, top + 98, 78, 20}, Qt::AlignRight);
    m_recHalo = new ColourSwatch(panel());
    m_recHalo->setObjectName(QStringLiteral("recHalo"));
    panel()->place(m_recHalo, {99, top + 98, 47, 20}, Qt::AlignLeft | Qt::AlignTop);
    lbHalo->setBuddy(m_recHalo);
    m_pbChangeColor =
        addButton("pbChangeColor", QStringLiteral("Change Color"), {156, top + 97, 107, 22});
    // The hint line's width comes from the design, so each dialog sets how far it reaches across.
    addLabel("Label1", QStringLiteral("Helps you spot the site in a long list."),
             {273, top + 98, design.hintWidth, 20}, Qt::AlignLeft);
    addSaveButton({229, design.saveTop, 80, 22});

    // Tab moves through name, URL, note, Change Color and Save, in that order.
    setTabOrder(m_tfName, m_tfURL);
    setTabOrder(m_tfURL, m_tfNote);
    setTabOrder(m_tfNote, m_pbChangeColor);
    setTabOrder(m_pbChangeColor, pbSave());

    // Both buttons sit 2 pixels higher than designed, level with the fields.
    panel()->moveControl(m_pbChangeColor, {156, top + 95});
    panel()->moveControl(pbSave(), {229, design.saveTop - 2});
}

bool SiteDialog::pickHaloColour()
{
    const QColor start = m_recHalo->fillColour();
    const std::optional<QColor> picked =
        Platform::instance().pickColour(this, QStringLiteral("Select a Color"), start);
    // Only the RGB values are compared, so a picked colour that differs in alpha or colour spec
    // alone counts as no change. A cancelled picker gives nullopt.
    if (!picked || picked->rgb() == start.rgb())
        return false;
    // The swatch always holds the colour as RGB, which is what EncodeHalo receives on Save.
    m_recHalo->setFillColour(picked->toRgb());
    return true;
}
