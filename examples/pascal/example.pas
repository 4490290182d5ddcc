{ Makes a key pair, signs a message and verifies it through the Pascal unit
  (bindings/pascal/velmora.pas). Exit status 0 when the signature checks and a
  changed message does not. }
program example;

{$IFDEF FPC}
{$mode delphi}{$H+}
{$ENDIF}
{$APPTYPE CONSOLE}

uses
  SysUtils, velmora;

var
  Keys: TVelmoraKeyPair;
  Signature: string;
  Valid, ForgedValid: Boolean;
begin
  Keys := VelmoraGenerateKeyPair;
  WriteLn('public key: ', Keys.PublicKey, ' (key id ', VelmoraKeyId(Keys.PublicKey), ')');

  Signature := VelmoraSign(Keys.PrivateKey, TEncoding.UTF8.GetBytes('Pay Bob 10 coins.'));
  WriteLn('signature:  ', Signature);

  Valid := VelmoraVerify(Keys.PublicKey, TEncoding.UTF8.GetBytes('Pay Bob 10 coins.'), Signature);
  ForgedValid := VelmoraVerify(Keys.PublicKey, TEncoding.UTF8.GetBytes('Pay Bob 99 coins.'), Signature);
  WriteLn('signature of the message: ', BoolToStr(Valid, 'valid', 'invalid'));
  WriteLn('same signature, changed message: ', BoolToStr(ForgedValid, 'valid', 'invalid'));
  if not Valid or ForgedValid then
    Halt(1);
end.
