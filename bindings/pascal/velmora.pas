{ velmora for Free Pascal and Delphi: the three exports of velmora.dll
  (libvelmora.so elsewhere), and wrappers that take and return strings and
  TBytes. Keys and signatures are the library's base64 texts (24 characters for
  a private key, 44 for a public key or a signature); a text that is not one
  raises EVelmora saying why. Every key, signature and check comes from the
  library itself. }
unit velmora;

{$IFDEF FPC}
{$mode delphi}{$H+}
{$ENDIF}

interface

uses
  SysUtils;

type
  { A malformed key or signature text (wrong length, not base64), or a private
    key whose value is outside 1..n-1. }
  EVelmora = class(Exception);

  TVelmoraKeyPair = record
    PublicKey: string;
    PrivateKey: string;
  end;

const
  VelmoraPrivateKeyLength = 24;
  VelmoraPublicKeyLength = 44;
  VelmoraSignatureLength = 44;
  VelmoraLibrary = {$IFDEF MSWINDOWS}'velmora.dll'{$ELSE}'velmora'{$ENDIF};

{ The exports as velmora.h declares them: texts are NUL-terminated ASCII, 45
  bytes of room for a public key or a signature, 25 for a private key; each
  returns 1 for success (a valid signature) and 0 otherwise. On 32-bit Windows
  they are stdcall. }
function ECDSA_Keygen(PublicKeyText, PrivateKeyText: PAnsiChar): Int32;
  {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelmoraLibrary;
function ECDSA_Sign(PrivateKeyText: PAnsiChar; Message: Pointer; MessageLength: UInt32;
  SignatureText: PAnsiChar): Int32;
  {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelmoraLibrary;
function ECDSA_Verify(PublicKeyText: PAnsiChar; Message: Pointer; MessageLength: UInt32;
  SignatureText: PAnsiChar): Int32;
  {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelmoraLibrary;

{ A fresh key pair from the library's random pool. }
function VelmoraGenerateKeyPair: TVelmoraKeyPair;

{ The 44-character signature of Message under PrivateKey; signing twice gives
  two different signatures, both valid. Raises EVelmora for a malformed key or
  one whose value is outside 1..n-1. }
function VelmoraSign(const PrivateKey: string; const Message: TBytes): string;

{ True when Signature is a valid signature of Message under PublicKey; False for
  a well-formed signature that does not check (another key or message, a
  changed text, a key not on the curve). Raises EVelmora for a malformed text. }
function VelmoraVerify(const PublicKey: string; const Message: TBytes;
  const Signature: string): Boolean;

{ The key id the velmora command line shows: the first 8 bytes of SHA-1 of the
  44-character public key text, as 16 upper-case hex digits. }
function VelmoraKeyId(const PublicKey: string): string;

implementation

{$IFDEF FPC}
uses
  sha1;
{$ELSE}
uses
  System.Hash;
{$ENDIF}

type
  TTextBuffer = array[0..VelmoraPublicKeyLength] of AnsiChar;

function IsBase64Digit(C: Char): Boolean;
begin
  Result := ((C >= 'A') and (C <= 'Z')) or ((C >= 'a') and (C <= 'z')) or
    ((C >= '0') and (C <= '9')) or (C = '+') or (C = '/');
end;

{ Text's characters, NUL-terminated, in Buffer; EVelmora naming what is wrong
  with it (What: 'private key', 'public key', 'signature'). }
procedure ToText(const Text, What: string; Length, Padding: Integer; out Buffer: TTextBuffer);
var
  I: Integer;
begin
  FillChar(Buffer, SizeOf(Buffer), 0);
  if System.Length(Text) <> Length then
    raise EVelmora.CreateFmt('%s has %d characters; it must have %d',
      [What, System.Length(Text), Length]);
  for I := 1 to Length do
  begin
    if I <= Length - Padding then
    begin
      if not IsBase64Digit(Text[I]) then
        raise EVelmora.CreateFmt('%s is not base64: character #%d at position %d',
          [What, Ord(Text[I]), I]);
    end
    else if Text[I] <> '=' then
      raise EVelmora.CreateFmt('%s is not base64: it must end with ''%s''',
        [What, StringOfChar('=', Padding)]);
    Buffer[I - 1] := AnsiChar(Ord(Text[I]));
  end;
end;

function FromText(const Buffer: TTextBuffer; Length: Integer): string;
var
  I: Integer;
begin
  SetLength(Result, Length);
  for I := 1 to Length do
    Result[I] := Char(Ord(Buffer[I - 1]));
end;

function MessageBytes(const Message: TBytes): Pointer;
begin
  if System.Length(Message) = 0 then
    Result := nil
  else
    Result := @Message[0];
end;

function VelmoraGenerateKeyPair: TVelmoraKeyPair;
var
  PublicKey, PrivateKey: TTextBuffer;
begin
  try
    if ECDSA_Keygen(@PublicKey[0], @PrivateKey[0]) <> 1 then
      raise EVelmora.Create('ECDSA_Keygen failed');
    Result.PublicKey := FromText(PublicKey, VelmoraPublicKeyLength);
    Result.PrivateKey := FromText(PrivateKey, VelmoraPrivateKeyLength);
  finally
    FillChar(PrivateKey, SizeOf(PrivateKey), 0);
  end;
end;

function VelmoraSign(const PrivateKey: string; const Message: TBytes): string;
var
  Key, Signature: TTextBuffer;
begin
  try
    ToText(PrivateKey, 'private key', VelmoraPrivateKeyLength, 2, Key);
    if ECDSA_Sign(@Key[0], MessageBytes(Message), System.Length(Message), @Signature[0]) <> 1 then
      raise EVelmora.Create('private key''s value is outside 1..n-1');
  finally
    FillChar(Key, SizeOf(Key), 0);
  end;
  Result := FromText(Signature, VelmoraSignatureLength);
end;

function VelmoraVerify(const PublicKey: string; const Message: TBytes;
  const Signature: string): Boolean;
var
  Key, Text: TTextBuffer;
begin
  ToText(PublicKey, 'public key', VelmoraPublicKeyLength, 1, Key);
  ToText(Signature, 'signature', VelmoraSignatureLength, 1, Text);
  Result := ECDSA_Verify(@Key[0], MessageBytes(Message), System.Length(Message), @Text[0]) = 1;
end;

function VelmoraKeyId(const PublicKey: string): string;
var
  Key: TTextBuffer;
  I: Integer;
{$IFDEF FPC}
  Digest: TSHA1Digest;
{$ELSE}
  Digest: TBytes;
{$ENDIF}
begin
  ToText(PublicKey, 'public key', VelmoraPublicKeyLength, 1, Key);
{$IFDEF FPC}
  Digest := SHA1Buffer(Key, VelmoraPublicKeyLength);
{$ELSE}
  Digest := THashSHA1.GetHashBytes(PublicKey);
{$ENDIF}
  Result := '';
  for I := 0 to 7 do
    Result := Result + IntToHex(Digest[I], 2);
end;

end.
