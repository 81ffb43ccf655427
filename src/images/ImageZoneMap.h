// The application's image zone map: one zone or false-colour class number per
// pixel of one image size (-1 for none), with the text that names the image
// the classes came from. Image tiles write it when they draw with recording
// on, the zone commands fill it from a block's zone lines or a template, and
// the per-zone operations read it. There is one map for the whole run,
// shared by every document and view (Instance()).
#pragma once

#include "platform/Colour.h"
#include "platform/ImageBuffer.h"

#include <string>
#include <vector>

class CVamasBlock;

class CImageZoneMap {
public:
    static constexpr int kTemplateCount = 8;
    static constexpr const char* kNoDescription = "None";
    static constexpr const char* kNotFalseColour = "None Defined: Please use False Colour Image.";

    static CImageZoneMap& Instance();

    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_labels;
    // Block identifier " : " file name of the recorded image, or one of the
    // two texts above.
    std::string m_lut_description = kNoDescription;
    // Set before a tile is drawn to record its false-colour classes; the
    // image drawing clears it.
    int m_record_pending = 0;
    // The map painted one pixel per label (BuildBitmap).
    qx::CImageBuffer m_bitmap;

    // The map can serve an image of w x h pixels.
    bool Matches(int width, int height) const;
    // Sizes the map to w x h with every label -1 when the size differs
    // (a negative product gives 0 x 0); true when it changed.
    bool FitTo(int width, int height);
    // Every label -1 and the size 0 x 0, so that no reader uses the map.
    void Forget();
    void FillLabels(int label);

    // Relabels every pixel from the block's "Image ZONE" lines, then its
    // "Image CZONE" lines; returns the number of zone lines of both kinds
    // (0: none, so the caller fills a template). The map must already have
    // the image's size.
    int DefineFromZones(const CVamasBlock& block);
    // Labels the block's circular zones with `counter` on; with `reset`
    // every label is -1 and the counter 0 first. Each line takes a number,
    // whether its box lies inside the image or not.
    void MarkCircularZones(const CVamasBlock& block, bool reset, int& counter);

    // Fills the map from false-colour template 0..7 (others: 0).
    void FillTemplate(int index);
    static void FillTemplate(int index, int width, int height, std::vector<int>& labels);

    // Paints the map into m_bitmap: label mod 16 of `colours`, colour 15 for
    // -1, on `background`. False (and no bitmap) when the map is unusable.
    bool BuildBitmap(const qx::COLORREF colours[16], qx::COLORREF background);

    // The corners of a zone lie inside a w x h image.
    static bool BoxInside(int x0, int y0, int x1, int y1, int width, int height);
    // One row of an ellipse in the box x0..x1: the first and last pixel of
    // row y about centre (cx, cy) with half axes rx, ry; false for no pixel.
    static bool EllipseRow(double cx, double cy, double rx, double ry, int y, int x0, int x1, int& left, int& right);
};
