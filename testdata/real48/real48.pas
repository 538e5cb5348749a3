program real48dump;
uses SysUtils;
{ Prints the double value of a few 6-byte reals given as 12 hexadecimal digits (byte 0 first). }
var
  r: Real48;
  p: ^Byte;
  i, k: Integer;
  s: String;
  d: Double;
const
  reals: array[0..9] of String = ('810000000000', '810000000080', '800000000000', '82A2DA0F4909',
    '870000000048', '000102030405', '9D00000060BA', '9A0000000000', 'FF0000000000', 'FFFFFFFFFF7F');
begin
  for k := 0 to 9 do
  begin
    s := reals[k];
    p := @r;
    for i := 0 to 5 do
    begin
      p^ := StrToIntDef('$' + Copy(s, 2 * i + 1, 2), 0);
      Inc(p);
    end;
    d := Real2Double(r);
    WriteLn(s, ' ', HexStr(PInt64(@d)^, 16));
  end;
end.
