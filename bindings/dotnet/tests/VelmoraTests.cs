// Velmora.Ecdsa against the library. Exit status 0 when every check passes; each
// failure prints one line. Known answers come from python-ecdsa and Python's
// SHA-1, so they hold whatever this binding gets wrong.
using System;
using System.Linq;
using System.Security.Cryptography;
using System.Text;
using System.Threading.Tasks;
using Velmora;

internal static class VelmoraTests
{
    private static int failures;

    // A key pair, a message and its signature made by python-ecdsa, and the key's id.
    private const string KnownPublicKey = "ym1c8HOFpY25Uqkhso7SsyCtQ7oskVSSVKXlc6IOywc=";
    private const string KnownPrivateKey = "zF/AfpoJRcvYOD/r/d/REg==";
    private const string KnownMessage = "Pay Bob 10 coins.";
    private const string KnownSignature = "lJ4H/FWXdsz7fgz+C1/59r6QXTCCbNFLhdFacHrOCZE=";
    private const string KnownKeyId = "6D1F02CAB24F0B91";
    // Private key values outside 1..n-1: 0, n, 2^128 - 1; and n - 1, the largest
    // key, whose public key is -G.
    private static readonly string[] OutOfRangeKeys =
        { "AAAAAAAAAAAAAAAAAAAAAA==", "TezA3auONDz//////////w==", "/////////////////////w==" };
    private const string LargestKey = "TOzA3auONDz//////////w==";
    private const string MinusG = "G2tih48YdlzCmaBQeEi8NclF+KdJ7fGlqoKZlxKBXfQ=";

    private static void Check(bool condition, string what)
    {
        if (condition) return;
        ++failures;
        Console.WriteLine("FAIL: " + what);
    }

    // Runs `call`, which must throw T with a message that starts with `reason`.
    private static void Throws<T>(Action call, string reason, string what) where T : Exception
    {
        try
        {
            call();
            Check(false, $"{what}: no exception");
        }
        catch (T e)
        {
            Check(e.Message.StartsWith(reason, StringComparison.Ordinal),
                  $"{what}: message \"{e.Message}\", expected \"{reason}...\"");
        }
        catch (Exception e)
        {
            Check(false, $"{what}: {e.GetType().Name}: {e.Message}");
        }
    }

    private static string Changed(string text, int position) =>
        text.Substring(0, position) + (text[position] == 'A' ? 'B' : 'A') + text.Substring(position + 1);

    private static void KeyPairs()
    {
        var first = Ecdsa.GenerateKeyPair();
        var second = Ecdsa.GenerateKeyPair();
        foreach (var keys in new[] { first, second })
        {
            Check(keys.PublicKey.Length == 44 && keys.PublicKey.EndsWith("=", StringComparison.Ordinal),
                  $"public key text {keys.PublicKey}");
            Check(keys.PrivateKey.Length == 24 && keys.PrivateKey.EndsWith("==", StringComparison.Ordinal),
                  $"private key text {keys.PrivateKey}");
            Check(!keys.ToString().Contains(keys.PrivateKey), "ToString shows the private key");
        }
        Check(first.PublicKey != second.PublicKey && first.PrivateKey != second.PrivateKey,
              "two key pairs are the same");
    }

    private static void SignAndVerify()
    {
        var random = new Random(1);
        var binary = new byte[1 << 20];
        random.NextBytes(binary);
        var messages = new[]
        {
            new byte[0], new byte[] { 0 }, Encoding.ASCII.GetBytes(KnownMessage),
            new byte[] { 0, 0xff, 0x80, 0x41 }, Enumerable.Range(0, 256).Select(i => (byte)i).ToArray(), binary,
        };
        var keys = Ecdsa.GenerateKeyPair();
        var other = Ecdsa.GenerateKeyPair();
        foreach (var message in messages)
        {
            var what = $"{message.Length}-byte message";
            var signature = Ecdsa.Sign(keys.PrivateKey, message);
            Check(signature.Length == 44 && signature.EndsWith("=", StringComparison.Ordinal),
                  $"{what}: signature text {signature}");
            Check(Ecdsa.Verify(keys.PublicKey, message, signature), $"{what}: valid signature rejected");
            Check(!Ecdsa.Verify(other.PublicKey, message, signature), $"{what}: accepted under another key");
            Check(!Ecdsa.Verify(keys.PublicKey, message.Concat(new byte[] { 0 }).ToArray(), signature),
                  $"{what}: accepted with a NUL appended");
            if (message.Length > 0)
            {
                var flipped = (byte[])message.Clone();
                flipped[message.Length - 1] ^= 1;
                Check(!Ecdsa.Verify(keys.PublicKey, flipped, signature), $"{what}: accepted with a bit flipped");
            }
            Check(!Ecdsa.Verify(keys.PublicKey, message, Changed(signature, 0)), $"{what}: changed r accepted");
            Check(!Ecdsa.Verify(keys.PublicKey, message, Changed(signature, 22)), $"{what}: changed s accepted");
            Check(!Ecdsa.Verify(Changed(keys.PublicKey, 0), message, signature), $"{what}: key off the curve");
        }
        var twice = new[] { Ecdsa.Sign(keys.PrivateKey, messages[2]), Ecdsa.Sign(keys.PrivateKey, messages[2]) };
        Check(twice[0] != twice[1], "signing twice gave one signature");
    }

    private static void KnownAnswers()
    {
        var message = Encoding.ASCII.GetBytes(KnownMessage);
        Check(Ecdsa.Verify(KnownPublicKey, message, KnownSignature), "python-ecdsa's signature rejected");
        Check(!Ecdsa.Verify(KnownPublicKey, Encoding.ASCII.GetBytes("Pay Bob 99 coins."), KnownSignature),
              "python-ecdsa's signature accepted for another message");
        var own = Ecdsa.Sign(KnownPrivateKey, message);
        Check(Ecdsa.Verify(KnownPublicKey, message, own), "signature with python-ecdsa's private key rejected");
        Check(Ecdsa.KeyId(KnownPublicKey) == KnownKeyId, $"key id {Ecdsa.KeyId(KnownPublicKey)}");
        var keys = Ecdsa.GenerateKeyPair();
        string expected;
        using (var sha1 = SHA1.Create())
            expected = string.Concat(sha1.ComputeHash(Encoding.ASCII.GetBytes(keys.PublicKey)).Take(8)
                                         .Select(b => b.ToString("X2")));
        Check(Ecdsa.KeyId(keys.PublicKey) == expected, "key id of a fresh key");
        Check(Ecdsa.Verify(MinusG, message, Ecdsa.Sign(LargestKey, message)), "the largest private key, n - 1");
    }

    private static void MalformedTexts()
    {
        var message = new byte[] { 1, 2, 3 };
        var cases = new (string What, string Text, string Reason)[]
        {
            ("private key", "", "private key has 0 characters; it must have 24"),
            ("private key", KnownPrivateKey.Substring(1), "private key has 23 characters; it must have 24"),
            ("private key", KnownPrivateKey + "=", "private key has 25 characters; it must have 24"),
            ("private key", "!" + KnownPrivateKey.Substring(1), "private key is not base64: '!' (U+0021) at position 0"),
            ("private key", KnownPrivateKey.Substring(0, 9) + "=" + KnownPrivateKey.Substring(10),
             "private key is not base64: '=' (U+003D) at position 9"),
            ("private key", KnownPrivateKey.Substring(0, 22) + "AA", "private key is not base64: it must end with '=='"),
            ("private key", "\u00e9" + KnownPrivateKey.Substring(1), "private key is not base64: '\u00e9' (U+00E9) at position 0"),
            ("public key", KnownPublicKey.Substring(0, 43), "public key has 43 characters; it must have 44"),
            ("public key", KnownPublicKey.Substring(0, 20) + "-" + KnownPublicKey.Substring(21),
             "public key is not base64: '-' (U+002D) at position 20"),
            ("public key", KnownPublicKey.Substring(0, 43) + "A", "public key is not base64: it must end with '='"),
            ("public key", "\0" + KnownPublicKey.Substring(1), "public key is not base64: '\0' (U+0000) at position 0"),
            ("signature", KnownSignature + "A", "signature has 45 characters; it must have 44"),
            ("signature", KnownSignature.Substring(0, 42) + "==", "signature is not base64: '=' (U+003D) at position 42"),
            ("signature", KnownSignature.Substring(0, 30) + "\u0100" + KnownSignature.Substring(31),
             "signature is not base64: '\u0100' (U+0100) at position 30"),
        };
        foreach (var c in cases)
        {
            var text = c.Text;
            var what = $"{c.What} \"{text}\"";
            switch (c.What)
            {
                case "private key":
                    Throws<ArgumentException>(() => Ecdsa.Sign(text, message), c.Reason, "Sign with " + what);
                    break;
                case "public key":
                    Throws<ArgumentException>(() => Ecdsa.Verify(text, message, KnownSignature), c.Reason,
                                              "Verify with " + what);
                    Throws<ArgumentException>(() => Ecdsa.KeyId(text), c.Reason, "KeyId of " + what);
                    break;
                default:
                    Throws<ArgumentException>(() => Ecdsa.Verify(KnownPublicKey, message, text), c.Reason,
                                              "Verify with " + what);
                    break;
            }
        }
        foreach (var key in OutOfRangeKeys)
            Throws<ArgumentException>(() => Ecdsa.Sign(key, message), "private key's value is outside 1..n-1",
                                      $"Sign with the out-of-range key {key}");
        Throws<ArgumentNullException>(() => Ecdsa.Sign(null, message), "", "Sign with a null key");
        Throws<ArgumentNullException>(() => Ecdsa.Sign(KnownPrivateKey, null), "", "Sign a null message");
        Throws<ArgumentNullException>(() => Ecdsa.Verify(KnownPublicKey, message, null), "",
                                      "Verify a null signature");
    }

    private static void Threads()
    {
        var keys = Ecdsa.GenerateKeyPair();
        var results = Task.WhenAll(Enumerable.Range(0, 4).Select(t => Task.Run(() =>
        {
            var message = Encoding.ASCII.GetBytes($"thread {t}");
            var good = true;
            for (var i = 0; i < 50; ++i)
                good &= Ecdsa.Verify(keys.PublicKey, message, Ecdsa.Sign(keys.PrivateKey, message));
            return good;
        }))).Result;
        Check(results.All(good => good), "signatures made on several threads");
    }

    private static int Main()
    {
        KeyPairs();
        SignAndVerify();
        KnownAnswers();
        MalformedTexts();
        Threads();
        Console.WriteLine(failures == 0 ? "velmora .NET binding: all checks passed"
                                        : $"velmora .NET binding: {failures} checks failed");
        return failures == 0 ? 0 : 1;
    }
}
