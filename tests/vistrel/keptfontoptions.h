#pragma once

#include "fontoptions.h"

#include <string>

// The font options are process-wide, as the command line left them. A test that reads other
// arguments or sets them itself holds one of these: the options it found come back when it ends.
class KeptFontOptions {
public:
    KeptFontOptions()
        : m_path(vistrel::argvFontPath)
        , m_space(vistrel::argvFontSpace)
        , m_stroke(vistrel::argvFontStroke)
    {
    }
    ~KeptFontOptions()
    {
        vistrel::argvFontPath = m_path;
        vistrel::argvFontSpace = m_space;
        vistrel::argvFontStroke = m_stroke;
    }
    KeptFontOptions(const KeptFontOptions&) = delete;
    KeptFontOptions& operator=(const KeptFontOptions&) = delete;

private:
    std::string m_path;
    int m_space;
    float m_stroke;
};
