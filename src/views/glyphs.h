// The images of the views' tool bars (navigator, text list), drawn in code.
#pragma once

#include <QIcon>

enum class TGlyph {
    First,
    Prior,
    Next,
    Last,
    Search,
    Filter,
    FilterDel,
    Sort,
    SortAscending,
    Insert,
    Update,
    Delete,
    Tool,
    Cancel,
    Post,
    Print,
    Cut,
    Copy,
    Paste,
    Help,
    New,
    Open,
    Save,
    Up,
    Down
};

// The image of `glyph`, drawn once per process at 32 pixels and shared by every bar.
QIcon glyphIcon(TGlyph glyph);
