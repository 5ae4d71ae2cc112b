// The program's entry: WinMain hands over to the toolkit, which creates MyApp.
#include "App.h"

wxIMPLEMENT_APP(MyApp);
