/*
 * Declares the licence text that lives in another unit.
 */
#ifndef VELMORA_LICENCETEXT_H
#define VELMORA_LICENCETEXT_H

extern const wchar_t LicenceDocument[];

#endif
