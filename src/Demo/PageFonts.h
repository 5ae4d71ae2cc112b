/*
 * Supplies the pages' fonts, each as a new wxFont. The body text is 11-point sans-serif, the
 * welcome heading 20-point bold serif and the closing heading 20-point normal sans-serif. The
 * product title is 17-point bold serif. All use the default face and encoding.
 */
#ifndef VELMORA_PAGEFONTS_H
#define VELMORA_PAGEFONTS_H

#include <wx/font.h>

// The page fonts. Each page builds the ones it uses afresh on every visit.

inline wxFont BodyFont()
{
    return wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                  false, wxEmptyString, wxFONTENCODING_DEFAULT);
}

inline wxFont WelcomeHeadingFont()
{
    return wxFont(20, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                  false, wxEmptyString, wxFONTENCODING_DEFAULT);
}

inline wxFont ClosingHeadingFont()
{
    return wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                  false, wxEmptyString, wxFONTENCODING_DEFAULT);
}

inline wxFont ProductTitleFont()
{
    return wxFont(17, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                  false, wxEmptyString, wxFONTENCODING_DEFAULT);
}

#endif
