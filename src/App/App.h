/*
 * Declares the toolkit's application object, which parses the silent switch and then either builds
 * the wizard in an elevated process or asks for an elevated restart.
 */
#ifndef VELMORA_APP_H
#define VELMORA_APP_H

#include <wx/app.h>

class wxCmdLineParser;

class MyApp : public wxApp
{
public:
    virtual bool OnInit() wxOVERRIDE;
    virtual int OnRun() wxOVERRIDE;
    virtual int OnExit() wxOVERRIDE;
    virtual void OnInitCmdLine(wxCmdLineParser& parser) wxOVERRIDE;
    virtual bool OnCmdLineParsed(wxCmdLineParser& parser) wxOVERRIDE;

private:
    bool m_silent = false;  // -s or --silent was given
};

#endif
