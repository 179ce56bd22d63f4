#pragma once
#include "ui/MediaViewer2.h"

// The knots screen ("Knots", "NewKnot"): a paged viewer whose page is a
// knots page.
class CKnotsViewer : public CMediaViewer2 {
public:
    CKnotsViewer();

    bool CreateViewerPage() override;
};
