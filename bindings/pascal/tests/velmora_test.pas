{ The velmora unit against the library. Exit status 0 when every check passes;
  each failure prints one line. Known answers come from python-ecdsa and
  Python's SHA-1, so they hold whatever the unit gets wrong. }
program velmora_test;

{$mode delphi}{$H+}

uses
  SysUtils, velmora;

const
  { A key pair, a message and its signature made by python-ecdsa, and the key's id. }
  KnownPublicKey = 'ym1c8HOFpY25Uqkhso7SsyCtQ7oskVSSVKXlc6IOywc=';
  KnownPrivateKey = 'zF/AfpoJRcvYOD/r/d/REg==';
  KnownMessage = 'Pay Bob 10 coins.';
  KnownSignature = 'lJ4H/FWXdsz7fgz+C1/59r6QXTCCbNFLhdFacHrOCZE=';
  KnownKeyId = '6D1F02CAB24F0B91';
  { The key id of G's text, the public key of the private key 1. }
  G = 'G2tih48YdlzCmaBQeEi8NU66B1i2Eg5aVH1maO1+ogs=';
  GKeyId = 'DAF548C034E3A93D';
  KeyOne = 'AQAAAAAAAAAAAAAAAAAAAA==';
  { n - 1, the largest private key, and its public key -G. }
  LargestKey = 'TOzA3auONDz//////////w==';
  MinusG = 'G2tih48YdlzCmaBQeEi8NclF+KdJ7fGlqoKZlxKBXfQ=';
  { Private key values outside 1..n-1: 0, n, 2^128 - 1. }
  OutOfRangeKeys: array[0..2] of string =
    ('AAAAAAAAAAAAAAAAAAAAAA==', 'TezA3auONDz//////////w==', '/////////////////////w==');

var
  Failures: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  if Condition then
    Exit;
  Inc(Failures);
  WriteLn('FAIL: ', What);
end;

function Bytes(const Text: string): TBytes;
begin
  Result := nil;
  SetLength(Result, Length(Text));
  if Length(Text) > 0 then
    Move(Text[1], Result[0], Length(Text));
end;

function Changed(const Text: string; Position: Integer): string;
begin
  Result := Text;
  if Result[Position] = 'A' then
    Result[Position] := 'B'
  else
    Result[Position] := 'A';
end;

procedure KeyPairs;
var
  First, Second: TVelmoraKeyPair;
  Keys: array[0..1] of TVelmoraKeyPair;
  I: Integer;
begin
  First := VelmoraGenerateKeyPair;
  Second := VelmoraGenerateKeyPair;
  Keys[0] := First;
  Keys[1] := Second;
  for I := 0 to 1 do
  begin
    Check((Length(Keys[I].PublicKey) = 44) and (Copy(Keys[I].PublicKey, 44, 1) = '='),
      'public key text ' + Keys[I].PublicKey);
    Check((Length(Keys[I].PrivateKey) = 24) and (Copy(Keys[I].PrivateKey, 23, 2) = '=='),
      'private key text ' + Keys[I].PrivateKey);
  end;
  Check((First.PublicKey <> Second.PublicKey) and (First.PrivateKey <> Second.PrivateKey),
    'two key pairs are the same');
end;

procedure SignAndVerify;
var
  Messages: array[0..5] of TBytes;
  Keys, Other: TVelmoraKeyPair;
  Message, Longer, Flipped: TBytes;
  Signature, What: string;
  I: Integer;
begin
  Messages[0] := nil;
  Messages[1] := Bytes(#0);
  Messages[2] := Bytes(KnownMessage);
  Messages[3] := Bytes(#0#$FF#$80'A');
  SetLength(Messages[4], 256);
  for I := 0 to 255 do
    Messages[4][I] := I;
  SetLength(Messages[5], 1 shl 20);
  RandSeed := 1;
  for I := 0 to High(Messages[5]) do
    Messages[5][I] := Random(256);

  Keys := VelmoraGenerateKeyPair;
  Other := VelmoraGenerateKeyPair;
  for Message in Messages do
  begin
    What := Format('%d-byte message', [Length(Message)]);
    Signature := VelmoraSign(Keys.PrivateKey, Message);
    Check((Length(Signature) = 44) and (Signature[44] = '='), What + ': signature text ' + Signature);
    Check(VelmoraVerify(Keys.PublicKey, Message, Signature), What + ': valid signature rejected');
    Check(not VelmoraVerify(Other.PublicKey, Message, Signature), What + ': accepted under another key');
    Longer := Copy(Message);
    SetLength(Longer, Length(Message) + 1);
    Longer[Length(Message)] := 0;
    Check(not VelmoraVerify(Keys.PublicKey, Longer, Signature), What + ': accepted with a NUL appended');
    if Length(Message) > 0 then
    begin
      Flipped := Copy(Message);
      Flipped[High(Flipped)] := Flipped[High(Flipped)] xor 1;
      Check(not VelmoraVerify(Keys.PublicKey, Flipped, Signature), What + ': accepted with a bit flipped');
    end;
    Check(not VelmoraVerify(Keys.PublicKey, Message, Changed(Signature, 1)), What + ': changed r accepted');
    Check(not VelmoraVerify(Keys.PublicKey, Message, Changed(Signature, 23)), What + ': changed s accepted');
    Check(not VelmoraVerify(Changed(Keys.PublicKey, 1), Message, Signature), What + ': key off the curve');
  end;
  Check(VelmoraSign(Keys.PrivateKey, Messages[2]) <> VelmoraSign(Keys.PrivateKey, Messages[2]),
    'signing twice gave one signature');
end;

procedure KnownAnswers;
var
  Message: TBytes;
begin
  Message := Bytes(KnownMessage);
  Check(VelmoraVerify(KnownPublicKey, Message, KnownSignature), 'python-ecdsa''s signature rejected');
  Check(not VelmoraVerify(KnownPublicKey, Bytes('Pay Bob 99 coins.'), KnownSignature),
    'python-ecdsa''s signature accepted for another message');
  Check(VelmoraVerify(KnownPublicKey, Message, VelmoraSign(KnownPrivateKey, Message)),
    'signature with python-ecdsa''s private key rejected');
  Check(VelmoraVerify(G, Message, VelmoraSign(KeyOne, Message)), 'the private key 1');
  Check(VelmoraVerify(MinusG, Message, VelmoraSign(LargestKey, Message)), 'the largest private key, n - 1');
  Check(VelmoraKeyId(KnownPublicKey) = KnownKeyId, 'key id ' + VelmoraKeyId(KnownPublicKey));
  Check(VelmoraKeyId(G) = GKeyId, 'key id of G ' + VelmoraKeyId(G));
end;

type
  TCall = (SignWith, VerifyWithKey, KeyIdOf, VerifyWithSignature);

{ The call with Text in its place must raise EVelmora with exactly Reason. }
procedure Raises(Call: TCall; const Text, Reason: string);
const
  Names: array[TCall] of string = ('VelmoraSign with', 'VelmoraVerify with', 'VelmoraKeyId of',
    'VelmoraVerify with');
var
  Message: TBytes;
  What: string;
begin
  Message := Bytes('m');
  What := Names[Call] + ' "' + Text + '"';
  try
    case Call of
      SignWith: VelmoraSign(Text, Message);
      VerifyWithKey: VelmoraVerify(Text, Message, KnownSignature);
      KeyIdOf: VelmoraKeyId(Text);
      VerifyWithSignature: VelmoraVerify(KnownPublicKey, Message, Text);
    end;
    Check(False, What + ': no exception');
  except
    on E: EVelmora do
      Check(E.Message = Reason, Format('%s: message "%s", expected "%s"', [What, E.Message, Reason]));
    on E: Exception do
      Check(False, What + ': ' + E.ClassName + ': ' + E.Message);
  end;
end;

procedure MalformedTexts;
type
  TCase = record
    What, Text, Reason: string;
  end;
const
  Cases: array[0..12] of TCase = (
    (What: 'private key'; Text: ''; Reason: 'private key has 0 characters; it must have 24'),
    (What: 'private key'; Text: 'zF/AfpoJRcvYOD/r/d/REg='; Reason: 'private key has 23 characters; it must have 24'),
    (What: 'private key'; Text: 'zF/AfpoJRcvYOD/r/d/REg==='; Reason: 'private key has 25 characters; it must have 24'),
    (What: 'private key'; Text: '!F/AfpoJRcvYOD/r/d/REg=='; Reason: 'private key is not base64: character #33 at position 1'),
    (What: 'private key'; Text: 'zF/AfpoJR=vYOD/r/d/REg=='; Reason: 'private key is not base64: character #61 at position 10'),
    (What: 'private key'; Text: 'zF/AfpoJRcvYOD/r/d/REgAA'; Reason: 'private key is not base64: it must end with ''=='''),
    (What: 'private key'; Text: #$E9'F/AfpoJRcvYOD/r/d/REg=='; Reason: 'private key is not base64: character #233 at position 1'),
    (What: 'public key'; Text: 'ym1c8HOFpY25Uqkhso7SsyCtQ7oskVSSVKXlc6IOywc'; Reason: 'public key has 43 characters; it must have 44'),
    (What: 'public key'; Text: 'ym1c8HOFpY25Uqkhso7S-yCtQ7oskVSSVKXlc6IOywc='; Reason: 'public key is not base64: character #45 at position 21'),
    (What: 'public key'; Text: 'ym1c8HOFpY25Uqkhso7SsyCtQ7oskVSSVKXlc6IOywcA'; Reason: 'public key is not base64: it must end with ''='''),
    (What: 'public key'; Text: #0'm1c8HOFpY25Uqkhso7SsyCtQ7oskVSSVKXlc6IOywc='; Reason: 'public key is not base64: character #0 at position 1'),
    (What: 'signature'; Text: 'lJ4H/FWXdsz7fgz+C1/59r6QXTCCbNFLhdFacHrOCZE=A'; Reason: 'signature has 45 characters; it must have 44'),
    (What: 'signature'; Text: 'lJ4H/FWXdsz7fgz+C1/59r6QXTCCbNFLhdFacHrOCZ=='; Reason: 'signature is not base64: character #61 at position 43'));
var
  I: Integer;
  Text: string;
begin
  for I := Low(Cases) to High(Cases) do
    if Cases[I].What = 'private key' then
      Raises(SignWith, Cases[I].Text, Cases[I].Reason)
    else if Cases[I].What = 'public key' then
    begin
      Raises(VerifyWithKey, Cases[I].Text, Cases[I].Reason);
      Raises(KeyIdOf, Cases[I].Text, Cases[I].Reason);
    end
    else
      Raises(VerifyWithSignature, Cases[I].Text, Cases[I].Reason);
  for Text in OutOfRangeKeys do
    Raises(SignWith, Text, 'private key''s value is outside 1..n-1');
end;

begin
  KeyPairs;
  SignAndVerify;
  KnownAnswers;
  MalformedTexts;
  if Failures = 0 then
    WriteLn('velmora Pascal unit: all checks passed')
  else
    WriteLn('velmora Pascal unit: ', Failures, ' checks failed');
  Halt(Ord(Failures <> 0));
end.
