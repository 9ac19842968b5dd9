; Torvane's setup program: installs the program folder into
; Program Files\Torvane, upgrades an installed copy in place and uninstalls.
; Built by tools/make-installer (`make installer`, `make dist`):
;   makensis -DPROGRAM_DIR=<program folder> -DOUTFILE=<setup.exe>
;            -DVERSION=<x.y.z> -DSOURCE_DIR=<source tree> installer/torvane.nsi
; What the programs themselves must do (ending the running copies, the
; start-with-Windows logon task) is done by tvsetup.exe of the program folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ShowInstDetails show
ShowUninstDetails show

!ifndef PROGRAM_DIR
  !error "PROGRAM_DIR (the program folder to install) is not set"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not set"
!endif
!ifndef VERSION
  !define VERSION "1.0.0"
!endif
!ifndef SOURCE_DIR
  !define SOURCE_DIR ".."
!endif

!define PRODUCT "Torvane AntiVirus"
!define PUBLISHER "Torvane"
!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Torvane"
!define SETTINGS_KEY "SOFTWARE\Torvane_KOR"
!define MAIN_TITLE "Torvane AntiVirus 2008™"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Torvane"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1042 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1042 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1042 "FileDescription" "${PRODUCT} 설치"
VIAddVersionKey /LANG=1042 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include FileFunc.nsh

!define MUI_ICON "${SOURCE_DIR}\res\skin\torvane.ico"
!define MUI_UNICON "${SOURCE_DIR}\res\skin\torvane.ico"
!define MUI_ABORTWARNING

Var StartWithWindows
Var RealTime
Var StartWithWindowsBox
Var RealTimeBox

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsPageShow OptionsPageLeave
; The details stay for the user to read (and for the screenshots).
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\torvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Torvane AntiVirus 실행"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Torvane AntiVirus를 제거합니다. 사용자의 파일과 차단해 둔 ActiveX 설정(킬 비트)은 그대로 두므로 계속 보호됩니다."
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Korean"

; --- shared by the installer and the uninstaller ---------------------------

; Ends a running torvane.exe and Wardsel.exe (tvsetup at $0); asks to retry
; when they do not end, and gives up the setup when the user (or /S) cancels.
!macro EndRunningPrograms UN
Function ${UN}EndRunningPrograms
  retry:
    nsExec::ExecToLog '"$0" stop'
    Pop $1
    ${If} $1 != 0
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "실행 중인 Torvane AntiVirus를 종료하지 못했습니다.$\r$\n프로그램을 종료한 뒤 다시 시도하십시오." /SD IDCANCEL IDRETRY retry
      SetErrorLevel 3
      Abort "Torvane AntiVirus가 실행 중입니다."
    ${EndIf}
FunctionEnd
!macroend
!insertmacro EndRunningPrograms ""
!insertmacro EndRunningPrograms "un."

; --- installer -------------------------------------------------------------

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; An installed copy keeps its choices; a new one starts with both on.
  StrCpy $StartWithWindows ${BST_CHECKED}
  StrCpy $RealTime ${BST_CHECKED}
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "AutoRun"
  ${If} $0 == "0"
    StrCpy $StartWithWindows ${BST_UNCHECKED}
  ${EndIf}
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "RealTime"
  ${If} $0 == "0"
    StrCpy $RealTime ${BST_UNCHECKED}
  ${EndIf}
  ; An upgrade goes where the installed copy is, unless /D= says otherwise.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\Torvane"
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; The uninstaller removes the whole program folder: the folder must be ours,
; either new, empty or holding an installed copy.
Function .onVerifyInstDir
  ${If} ${FileExists} "$INSTDIR\*.*"
  ${AndIfNot} ${FileExists} "$INSTDIR\torvane.exe"
    ${DirState} "$INSTDIR" $0
    ${If} $0 == 1
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function OptionsPageShow
  !insertmacro MUI_HEADER_TEXT "설치 옵션" "Torvane AntiVirus의 동작 방식을 선택하십시오."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "아래 항목은 설치 후에도 프로그램의 '사용자 설정'에서 바꿀 수 있습니다."
  Pop $0
  ${NSD_CreateCheckbox} 0 34u 100% 12u "윈도우 실행시 자동실행"
  Pop $StartWithWindowsBox
  ${NSD_SetState} $StartWithWindowsBox $StartWithWindows
  ${NSD_CreateCheckbox} 0 54u 100% 12u "실시간 파일 / 시작 프로그램 감시"
  Pop $RealTimeBox
  ${NSD_SetState} $RealTimeBox $RealTime
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $StartWithWindowsBox $StartWithWindows
  ${NSD_GetState} $RealTimeBox $RealTime
FunctionEnd

Section "Torvane AntiVirus" SecProgram
  SectionIn RO
  SetRegView 64
  SetShellVarContext all
  ${DirState} "$INSTDIR" $0
  ${If} $0 == 1
  ${AndIfNot} ${FileExists} "$INSTDIR\torvane.exe"
    MessageBox MB_OK|MB_ICONSTOP "설치 폴더가 비어 있지 않습니다: $INSTDIR" /SD IDOK
    SetErrorLevel 2
    Abort "설치 폴더가 비어 있지 않습니다."
  ${EndIf}

  ; The helper of this version ends the running copies before their files
  ; are replaced.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${PROGRAM_DIR}\tvsetup.exe"
  StrCpy $0 "$PLUGINSDIR\tvsetup.exe"
  Call EndRunningPrograms

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File /r /x torvane.ini /x torvane_killbit.ini "${PROGRAM_DIR}\*.*"
  ; The data files may have been updated since: only newer ones replace them.
  SetOverwrite ifnewer
  File "${PROGRAM_DIR}\torvane.ini"
  File "${PROGRAM_DIR}\torvane_killbit.ini"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Torvane AntiVirus"
  CreateShortcut "$SMPROGRAMS\Torvane AntiVirus\Torvane AntiVirus.lnk" "$INSTDIR\torvane.exe" "" "$INSTDIR\torvane.exe" 0
  CreateShortcut "$SMPROGRAMS\Torvane AntiVirus\Torvane AntiVirus 제거.lnk" "$INSTDIR\uninstall.exe" "" "$INSTDIR\uninstall.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\torvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; The two choices, as the program's options store them.
  ${If} $RealTime == ${BST_CHECKED}
    WriteRegStr HKLM "${SETTINGS_KEY}" "RealTime" "1"
  ${Else}
    WriteRegStr HKLM "${SETTINGS_KEY}" "RealTime" "0"
  ${EndIf}
  ${If} $StartWithWindows == ${BST_CHECKED}
    nsExec::ExecToLog '"$INSTDIR\tvsetup.exe" autorun on "$INSTDIR\torvane.exe"'
  ${Else}
    nsExec::ExecToLog '"$INSTDIR\tvsetup.exe" autorun off'
  ${EndIf}
  Pop $0
  ${If} $0 != 0
    DetailPrint "윈도우 실행시 자동실행을 설정하지 못했습니다."
  ${EndIf}
SectionEnd

; --- uninstaller -----------------------------------------------------------

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  StrCpy $0 "$INSTDIR\tvsetup.exe"
  ${If} ${FileExists} $0
    Call un.EndRunningPrograms
    nsExec::ExecToLog '"$0" autorun off'
    Pop $1
  ${EndIf}

  RMDir /r "$INSTDIR"
  RMDir /r "$SMPROGRAMS\Torvane AntiVirus"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"

  ; The quarantine and the protection history are the user's to keep.
  MessageBox MB_YESNO|MB_ICONQUESTION "격리된 파일과 보호 기록을 남겨 두시겠습니까?$\r$\n(C:\ProgramData\Torvane)" /SD IDYES IDYES keep
    RMDir /r "$APPDATA\Torvane\Quarantine"
    Delete "$APPDATA\Torvane\history.db"
    Delete "$APPDATA\Torvane\history.db-wal"
    Delete "$APPDATA\Torvane\history.db-shm"
    Delete "$APPDATA\Torvane\history.db-journal"
    RMDir "$APPDATA\Torvane"
    Goto kept
  keep:
    DetailPrint "격리된 파일과 보호 기록은 $APPDATA\Torvane 에 남겨 두었습니다."
  kept:
  DetailPrint "사용자의 파일과 ActiveX 차단 설정(킬 비트)은 그대로 두었습니다."
SectionEnd
