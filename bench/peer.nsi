; The installer that a maker would otherwise build for the same files: NSIS defaults,
; with compression off so that it carries its payload stored as ours does.
;   makensis -DMODULE=... -DUIDESC=... -DUNINSTALL=... -DOUTFILE=... peer.nsi
Target amd64-unicode
SetCompress off
Name "Tindrel Velmora 1.2 DEMO"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "C:\Program Files\Common Files\VST3\Velmora_1_2_DEMO.vst3"

!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO"

Section
    SetOutPath "$INSTDIR\Contents\x86_64-win"
    File "/oname=Velmora_1_2_DEMO.vst3" "${MODULE}"
    SetOutPath "$INSTDIR\Contents\Resources"
    File "/oname=editor.uidesc" "${UIDESC}"
    SetOutPath "$INSTDIR"
    File "/oname=uninstall.bat" "${UNINSTALL}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tindrel Velmora 1.2 DEMO"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.bat"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tindrel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "1.2.2"
SectionEnd
