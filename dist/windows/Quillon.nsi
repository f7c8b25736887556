; The Quillon installer. By default per user, into %LOCALAPPDATA%\Programs\Quillon, with no
; administrator needed (so that the updater can update it silently for a shop user who is not an
; administrator), listed among the user's installed programs. "/ALLUSERS" installs per machine
; into Program Files for IT staff (run as administrator; the updater asks Windows for elevation
; to update such an installation). "/S" installs silently, "/D=<folder>" (last) picks the folder.
;
; A half-finished installation never leaves a broken program: the files are written into
; "<folder>.new" first; only when every file is there is the running installation renamed to
; "<folder>.old" and the new folder renamed into its place, and "<folder>.old" is removed last.
; Killed while writing, the installer leaves the old folder untouched (the next run removes the
; stale ".new"); killed between the two renames, the next run (or the updater's check, which
; finds no new version) finds "<folder>.old" and puts it back. The renames fail while a program
; runs from the folder: then nothing is changed and the installer ends with an error code.
; The user's sign-in and settings are kept in the registry (HKCU\Software\Nurvexa\Halvora),
; which neither installing nor uninstalling touches.
;
; Exit codes: 0 installed; 2 files could not be written; 3 the installation in use; 4 the new
; folder could not be put in place (the previous one is restored); 5 /ALLUSERS without
; administrator rights.
;
; makensis -DSTAGE=<folder with the files> -DOUTFILE=<Quillon-Setup.exe> -DFILELIST=<include file
;          with one Delete line per installed file> -DRELEASE=<yyyy/mm/dd.n> -DICON=<quillon.ico>
;          [-DSIGN=<command signing the file given as its last argument>] Quillon.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef RELEASE
  !define RELEASE "1400/01/01.1"
!endif
; "1405/09/22.3" as the four numbers of a Windows version, 1405.9.22.3.
!searchparse /noerrors "${RELEASE}" "" R_YEAR "/" R_MONTH "/" R_DAY "." R_BUILD
!define /math R_MONTH_N 1${R_MONTH} - 100
!define /math R_DAY_N 1${R_DAY} - 100
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvora Quillon"
!define SCOPE_MARKER "all-users"

Name "Quillon"
Caption "Quillon ${RELEASE}"
BrandingText "Nurvexa"
OutFile "${OUTFILE}"
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show
!ifdef ICON
  Icon "${ICON}"
  UninstallIcon "${ICON}"
!endif

VIProductVersion "${R_YEAR}.${R_MONTH_N}.${R_DAY_N}.${R_BUILD}"
VIFileVersion "${R_YEAR}.${R_MONTH_N}.${R_DAY_N}.${R_BUILD}"
VIAddVersionKey /LANG=1033 "ProductName" "Quillon"
VIAddVersionKey /LANG=1033 "CompanyName" "Nurvexa"
VIAddVersionKey /LANG=1033 "FileDescription" "Quillon setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${RELEASE}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${RELEASE}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) Nurvexa. All rights reserved."

; The uninstaller and the setup are signed once written, when a signing command is given.
!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"' = 0
  !finalize '${SIGN} "%1"' = 0
!endif

Var AllUsers

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers = 1
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "Installing Quillon for all users needs administrator rights." /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; "/D=" on the command line has set the folder already.
  ${If} $INSTDIR == ""
    ${If} $AllUsers = 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Halvora\Quillon"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Quillon"
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro FAIL CODE TEXT
  DetailPrint "${TEXT}"
  MessageBox MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel ${CODE}
  Abort
!macroend

Section "Quillon"
  SetOverwrite on
  ; An earlier run stopped between its two renames: its complete previous folder comes back.
  ${IfNot} ${FileExists} "$INSTDIR\Quillon.exe"
  ${AndIf} ${FileExists} "$INSTDIR.old\Quillon.exe"
    RMDir /r "$INSTDIR"
    Rename "$INSTDIR.old" "$INSTDIR"
  ${EndIf}
  RMDir /r "$INSTDIR.new"
  RMDir /r "$INSTDIR.old"

  ; 1. Every file into the new folder.
  ClearErrors
  CreateDirectory "$INSTDIR.new"
  SetOutPath "$INSTDIR.new"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR.new\Uninstall.exe"
  ${If} $AllUsers = 1
    FileOpen $0 "$INSTDIR.new\${SCOPE_MARKER}" w
    FileWrite $0 "Installed for all users."
    FileClose $0
  ${EndIf}
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR.new\Quillon.exe"
    SetOutPath "$TEMP"
    RMDir /r "$INSTDIR.new"
    !insertmacro FAIL 2 "The files of Quillon could not be written; the installed version is unchanged."
  ${EndIf}

  ; 2. The switch: the old folder aside, the new one in its place.
  SetOutPath "$TEMP"
  ${If} ${FileExists} "$INSTDIR\*.*"
    ClearErrors
    Rename "$INSTDIR" "$INSTDIR.old"
    ${If} ${Errors}
      RMDir /r "$INSTDIR.new"
      !insertmacro FAIL 3 "Quillon is in use and cannot be updated now; close it and try again."
    ${EndIf}
  ${EndIf}
  ClearErrors
  Rename "$INSTDIR.new" "$INSTDIR"
  ${If} ${Errors}
    Rename "$INSTDIR.old" "$INSTDIR"
    RMDir /r "$INSTDIR.new"
    !insertmacro FAIL 4 "The new version could not be put in place; the installed version is unchanged."
  ${EndIf}
  RMDir /r "$INSTDIR.old"
  SetOutPath "$INSTDIR"

  ; 3. Shortcuts and the entry among the installed programs.
  CreateDirectory "$SMPROGRAMS\Halvora"
  CreateShortcut "$SMPROGRAMS\Halvora\Quillon.lnk" "$INSTDIR\Quillon.exe" "" "$INSTDIR\Quillon.exe" 0
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${If} $AllUsers = 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quillon"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${RELEASE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Nurvexa"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillon.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillon"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${RELEASE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Nurvexa"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillon.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  ${If} ${FileExists} "$INSTDIR\${SCOPE_MARKER}"
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Removes exactly the files this installer put there (never the whole folder, which a user might
; have pointed elsewhere), then the folders if they are empty. The user's stored sign-in
; (HKCU\Software\Nurvexa\Halvora) is left alone: reinstalling keeps the shop signed in.
Section "Uninstall"
  Delete "$SMPROGRAMS\Halvora\Quillon.lnk"
  RMDir "$SMPROGRAMS\Halvora"
  !include "${FILELIST}"
  Delete "$INSTDIR\${SCOPE_MARKER}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers = 1
    RMDir "$INSTDIR\.."
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
