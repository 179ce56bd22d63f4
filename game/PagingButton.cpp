/*
 * Builds a captionless button, ties it to its script and page, and puts it in the given widget.
 * The widget must not be null, and its name and rectangle are the caller's choice.
 */
#include "game/PagingButton.h"

#include "ui/ButtonItem2.h"
#include "ui/WidgetContainer.h"

CWidget* AddPagingButton(CWidgetContainer& root, CWidget* widget, const char* button, const char* sprite,
                         int32_t scriptId, CInterface* page)
{
    auto* item = new CButtonItem2();
    item->Create(button, 0.0f, 0.0f, sprite, nullptr, 1, -1.0f, CButtonItem2::kCentred, 0, 0.0f, false, false, true);
    item->SetScriptId(scriptId);
    item->SetNotify(true, page);
    widget->SetItem(item, true);
    widget->Enable(true);
    root.AddChild(widget, false);
    return widget;
}
