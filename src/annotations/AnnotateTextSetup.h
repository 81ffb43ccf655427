// The set-up that every text and formula drawer of CAnnotate shares.
#pragma once

#include "annotations/Annotate.h"
#include "platform/DrawContext.h"

// What a text drawer reads and selects first: anchor, colour, font
// (rotated as asked), its metrics; puts the context back when it goes.
struct CAnnotate::TextSetup {
    TextSetup(const CAnnotate& a, const char* kind, const CVamasBlock* block, const CTransform& t,
              qx::CDrawContext* context, Rotation rotate);
    ~TextSetup();
    TextSetup(const TextSetup&) = delete;
    TextSetup& operator=(const TextSetup&) = delete;
    void RestoreColours();
    qx::CDrawContext* dc;
    bool ok = false;
    bool restored = false;
    int x = 0, y = 0, vertical = 0;
    double angle = 0.0;
    qx::COLORREF colour = 0;
    qx::LogFont font;
    qx::TextMetrics metrics;
    qx::COLORREF old_colour = 0;
    qx::BkMode old_mode = qx::BkMode::Opaque;
    qx::LogFont old_font;
};
