\\ curvegen.gp -- derives and checks velmora's 128-bit curve
\\
\\   y^2 = x^3 + a*x + b  over GF(p),  #E = n prime, base point G = (Gx, Gy).
\\
\\ Derivation rule (everything below follows from SEED; nothing is picked by hand):
\\   p  = the smallest prime >= 2^128 - 2^64
\\   a  = p - 3
\\   b  = H(SEED "/b/" cb) mod p, for the smallest counter cb = 0, 1, 2, ...
\\        for which: b != 0; 4a^3 + 27b^2 != 0 (mod p); n = #E is prime;
\\        p < n < 2^128 (so n != p and n's upper 64 bits are all ones);
\\        p^k != 1 (mod n) for k = 1..100
\\   Gx = H(SEED "/x/" cx) mod p, for the smallest counter cx = 0, 1, 2, ...
\\        for which Gx^3 + a*Gx + b is a nonzero square mod p
\\   Gy = the even one of the two square roots (as an integer in [0, p))
\\ where H(s) is SHA-1 of the ASCII bytes of s (no terminator; the counter in
\\ decimal without leading zeros), read as a 160-bit big-endian integer.
\\
\\ Usage (from the repository root):
\\   gp -q tools/curvegen/curvegen.gp                         re-check the committed values
\\   CURVEGEN_MODE=derive gp -q tools/curvegen/curvegen.gp    search from counter 0
\\ Exits with status 0 when every check passes, 1 when one fails, 2 on a bad mode.

default(debugmem, 0);          \\ quiet about stack resizing
default(parisizemax, 2^30);    \\ let the stack grow to 1 GB for SEA

SEED = "velmora-ec128-v1";

\\ Committed results; the check mode starts from these counters and compares.
B_COUNTER = 373;
X_COUNTER = 0;
P_HEX  = "0xffffffffffffffff0000000000000017";
A_HEX  = "0xffffffffffffffff0000000000000014";
B_HEX  = "0x64dce90633842dfe1122203ddc8cd375";
N_HEX  = "0xffffffffffffffff3c348eabddc0ec4d";
GX_HEX = "0x35bc487850a099c25c76188f87626b1b";
GY_HEX = "0x0ba27eed68667d545a0e12b65807ba4e";

\\ ---------------------------------------------------------------- SHA-1

M32 = 2^32 - 1;
rotl32(x, s) = bitand(shift(x, s), M32) + shift(x, s - 32);

\\ SHA-1 of the bytes of the ASCII string s, as an integer (big-endian digest).
sha1(s) =
{
  my(m = Vec(Vecsmall(s)), len = #m, h, w = vector(80), a, b, c, d, e, f, k, t);
  h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0];
  m = concat(m, [0x80]);
  while (#m % 64 != 56, m = concat(m, [0]));
  m = concat(m, digits(2^64 + 8 * len, 256)[2..9]);   \\ bit length, 64-bit big-endian
  forstep (o = 0, #m - 1, 64,
    for (i = 1, 16, w[i] = fromdigits(m[o + 4*i - 3 .. o + 4*i], 256));
    for (i = 17, 80,
      w[i] = rotl32(bitxor(bitxor(w[i-3], w[i-8]), bitxor(w[i-14], w[i-16])), 1));
    [a, b, c, d, e] = h;
    for (i = 1, 80,
      if (i <= 20,
        f = bitor(bitand(b, c), bitand(bitneg(b, 32), d)); k = 0x5A827999,
      if (i <= 40,
        f = bitxor(bitxor(b, c), d); k = 0x6ED9EBA1,
      if (i <= 60,
        f = bitor(bitor(bitand(b, c), bitand(b, d)), bitand(c, d)); k = 0x8F1BBCDC,
        f = bitxor(bitxor(b, c), d); k = 0xCA62C1D6)));
      t = (rotl32(a, 5) + f + e + k + w[i]) % 2^32;
      e = d; d = c; c = rotl32(b, 30); b = a; a = t);
    h = (h + [a, b, c, d, e]) % 2^32);
  fromdigits(h, 2^32);
}

hex32(v) = Strprintf("0x%032x", v);
hex40(v) = Strprintf("%040x", v);

\\ Known-answer tests, so a broken hash cannot silently produce other values.
sha1_selftest() =
{
  my(kat = [["", 0xda39a3ee5e6b4b0d3255bfef95601890afd80709],
            ["abc", 0xa9993e364706816aba3e25717850c26c9cd0d89d],
            ["abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
             0x84983e441c3bd26ebaae4aa1f95129e5e54670f1]]);
  for (i = 1, #kat,
    if (sha1(kat[i][1]) != kat[i][2],
      print("FAIL  SHA-1 known-answer test ", i); quit(1)));
  print("ok    SHA-1 known-answer tests (", #kat, ")");
}

\\ ---------------------------------------------------------------- checks

LO = 2^128 - 2^64;      \\ upper 64 bits all ones: LO <= v < 2^128
HI = 2^128;
MAXK = 100;             \\ embedding degrees up to this are refused

p = nextprime(LO);
a = p - 3;

hb(c) = sha1(Str(SEED, "/b/", c));
hx(c) = sha1(Str(SEED, "/x/", c));

\\ 0 if p^k = 1 (mod n) for no k <= MAXK, else the smallest such k.
small_embedding(n) =
{
  my(q = Mod(p, n), pk = q);
  for (k = 1, MAXK, if (pk == 1, return(k)); pk *= q);
  0;
}

\\ Why the curve with coefficient b is refused, or [n] when it is accepted.
\\ ellsea(E, 1) gives up (returns 0) as soon as it finds a small prime factor
\\ of #E; for the winning b the order is recomputed in full by verify().
bfail(b) =
{
  my(E, n, k);
  if (b % p == 0, return("b = 0"));
  if ((4 * a^3 + 27 * b^2) % p == 0, return("singular"));
  E = ellinit([a, b], p);
  n = ellsea(E, 1);
  if (n == 0, return("#E has a small prime factor"));
  if (!isprime(n), return("#E composite"));
  if (n == p, return("anomalous (#E = p)"));
  if (n <= p, return("#E <= p"));
  if (n < LO || n >= HI, return("#E >= 2^128"));
  k = small_embedding(n);
  if (k, return(Str("embedding degree ", k)));
  [n];
}

\\ The first x counter (from 0) whose x gives a nonzero square right-hand side.
find_x(b) =
{
  my(x);
  for (c = 0, oo,
    x = hx(c) % p;
    if (kronecker(x^3 + a*x + b, p) == 1, return(c)));
}

failures = 0;
check(ok, what) =
{
  print(if (ok, "ok    ", "FAIL  "), what);
  if (!ok, failures++);
}

\\ Full check (point count without early abort) of the curve picked by counters
\\ cb (for b) and cx (for Gx). Prints every value and every check; returns the values.
verify(cb, cx) =
{
  my(hbv, b, E, n, k, hxv, gx, rhs, gy, G, disc);
  print("\n== field");
  print("p  = ", hex32(p), "   (smallest prime >= 2^128 - 2^64)");
  check(isprime(p), "p is prime");
  check(LO <= p && p < HI, "p: upper 64 bits all ones");
  check(p == nextprime(LO), "p is the smallest prime >= 2^128 - 2^64");
  print("a  = ", hex32(a), "   (p - 3)");

  print("\n== coefficient b");
  hbv = hb(cb);
  b = hbv % p;
  print("b counter = ", cb, "   SHA-1(\"", Str(SEED, "/b/", cb), "\") = ", hex40(hbv));
  print("b  = ", hex32(b));
  check(b != 0, "b != 0");
  disc = (4 * a^3 + 27 * b^2) % p;
  print("4a^3 + 27b^2 mod p = ", hex32(disc));
  check(disc != 0, "non-singular: 4a^3 + 27b^2 != 0 (mod p)");

  print("\n== group order");
  E = ellinit([a, b], p);
  n = ellcard(E);            \\ full SEA count, no early abort
  print("n  = ", hex32(n), "   (#E by ellcard)");
  check(isprime(n), "n is prime");
  check(LO <= n && n < HI, "n: upper 64 bits all ones");
  check(n > p, "n > p");
  check(n != p, "not anomalous: n != p");
  print("trace t = p + 1 - n = ", p + 1 - n);
  check(abs(p + 1 - n)^2 <= 4 * p, "Hasse bound: |t| <= 2 sqrt(p)");
  k = small_embedding(n);
  check(k == 0, Str("embedding degree > ", MAXK, ": p^k != 1 (mod n) for k = 1..", MAXK));
  print("cofactor h = #E / n = 1   (n is #E itself, and prime)");

  print("\n== base point G");
  hxv = hx(cx);
  gx = hxv % p;
  print("x counter = ", cx, "   SHA-1(\"", Str(SEED, "/x/", cx), "\") = ", hex40(hxv));
  for (c = 0, cx - 1,
    my(x = hx(c) % p);
    check(kronecker(x^3 + a*x + b, p) != 1,
          Str("x counter ", c, ": x^3 + ax + b is not a nonzero square")));
  rhs = (gx^3 + a * gx + b) % p;
  check(kronecker(rhs, p) == 1, "Gx^3 + a Gx + b is a nonzero square");
  gy = lift(sqrt(Mod(rhs, p)));
  if (gy % 2, gy = p - gy);
  print("Gx = ", hex32(gx));
  print("Gy = ", hex32(gy), "   (the even square root)");
  check(gy % 2 == 0, "Gy is even");
  G = [Mod(gx, p), Mod(gy, p)];
  check(ellisoncurve(E, G), "G is on the curve");
  check(G != [0], "G != O");
  check(ellmul(E, G, n) == [0], "n G = O");
  \\ Independent of the point count: G != O, n G = O and n prime give n | #E,
  \\ and Hasse gives #E <= p + 1 + 2 sqrt(p) < 2n, hence #E = n.
  check(isprime(n) && G != [0] && ellmul(E, G, n) == [0]
        && 2 * n > p + 1 + 2 * (sqrtint(p) + 1),
        "G has order n, and n | #E < 2n forces #E = n without point counting");
  [p, a, b, n, gx, gy];
}

\\ ---------------------------------------------------------------- main

main() =
{
  my(mode = getenv("CURVEGEN_MODE"), t0, r, cb, cx, vals, names, committed);
  if (mode == 0, mode = "check");
  if (mode != "check" && mode != "derive",
    print("CURVEGEN_MODE must be check or derive, not ", mode); quit(2));

  print("velmora curve generator, mode ", mode, ", seed \"", SEED, "\"");
  sha1_selftest();

  if (mode == "derive",
    t0 = getwalltime();
    print("\n== search for b (from counter 0)");
    for (c = 0, oo,
      r = bfail(hb(c) % p);
      if (type(r) == "t_VEC", print("b counter ", c, ": accepted"); cb = c; break);
      print("b counter ", c, ": ", r));
    print("search: ", cb + 1, " candidates in ", strtime(getwalltime() - t0))
  ,
    \\ check mode: start at the committed counter, no search
    cb = B_COUNTER;
    if (cb < 0, print("no committed counter; run the derive mode"); quit(1));
    check(type(bfail(hb(cb) % p)) == "t_VEC",
          Str("b counter ", cb, " passes the search checks")));

  cx = find_x(hb(cb) % p);
  vals = verify(cb, cx);

  print("\n== committed values");
  names = ["p", "a", "b", "n", "Gx", "Gy"];
  committed = [P_HEX, A_HEX, B_HEX, N_HEX, GX_HEX, GY_HEX];
  check(cb == B_COUNTER && cx == X_COUNTER,
        Str("counters b = ", cb, ", x = ", cx, " match the committed ones"));
  for (i = 1, #names,
    check(hex32(vals[i]) == committed[i], Str(names[i], " matches the committed value")));

  print("\n", if (failures, Str(failures, " check(s) FAILED"), "all checks passed"));
  quit(if (failures, 1, 0));
}

main();
