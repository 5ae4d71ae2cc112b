/*
 * Sends the Back, Next and link button clicks to MyFrame's handlers.
 */
#include "../Demo/MyFrame.h"

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_BUTTON(ID_BTN_BACK, MyFrame::OnBtnBack)
    EVT_BUTTON(ID_BTN_NEXT, MyFrame::OnBtnNext)
    EVT_BUTTON(ID_BTN_LX_URL, MyFrame::OnBtnLxUrl)
wxEND_EVENT_TABLE()
