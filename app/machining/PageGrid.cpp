/*
 * Holds the page rules that the milling and laser pages share. The cut-rule list is rebuilt only
 * when its size does not match what the method offers. The pocket type shows or hides its fields.
 * Entering a field swaps the page's picture.
 */
#include "app/machining/PageGrid.h"

#include "app/toolwin/PagePictures.h"
#include "app/toolwin/ToolPageWidgets.h"
#include "cad/ui/AnsiText.h"
#include "core/settings/Language.h"

#include <string>

namespace toolwin {

// Rebuilding is keyed only on the item count: three items for all rules and one for rule 0 alone.
// A list of the wrong size is cleared and refilled from the language texts, and its first rule is
// chosen.
void OfferCutRules(TWidgetToolPage& page, const char* combo, bool allRules)
{
    auto* rules = qobject_cast<QComboBox*>(page.Find(combo));
    // Offered already (the rule runs again for a method that stays): the
    // choice stays too.
    if (!rules || rules->count() == (allRules ? 3 : 1))
        return;
    rules->clear();
    for (const char* key : {"cboCutRules0", "cboCutRules1", "cboCutRules2"}) {
        rules->addItem(AnsiToQString(LangToolWinText(key)));
        if (!allRules)
            break;
    }
    rules->setCurrentIndex(0);
}

void ApplyPocketType(TWidgetToolPage& page, const TPocketTypeControls& controls)
{
    const bool zigZag = page.ItemIndex(controls.Type) == 0;
    page.SetVisible(controls.AngleLabel, zigZag);
    page.SetVisible(controls.Angle, zigZag);
    page.SetVisible(controls.Spiral, !zigZag);
    // Only an edit that reads exactly "0" is raised to "1". Any other text, even a blank, stays as
    // it is.
    if (zigZag && page.Text(controls.FinishCount) == "0")
        page.SetText(controls.FinishCount, "1");
}

void BindEnterPicture(QWidget& field, TWidgetToolPage& page, const char* image, int index)
{
    // The lambda keeps its own copy of the name rather than the caller's pointer. page is captured
    // by reference, so it must outlive the field's handler.
    const std::string name = image;
    OnEnter(field, [&page, name, index] { SetPagePicture(page, name.c_str(), index); });
}

} // namespace toolwin
