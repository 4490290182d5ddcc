// velmora for .NET: the three exports of velmora.dll (libvelmora.so elsewhere)
// through DllImport, and Ecdsa, which takes and returns strings and byte arrays.
//
// Texts cross the boundary as NUL-terminated ASCII byte arrays, never as
// marshalled strings, which could widen them to UTF-16 or pass them through a
// code page.
using System;
using System.Runtime.InteropServices;
using System.Security.Cryptography;

namespace Velmora
{
    /// <summary>The library's exports as it declares them in velmora.h.</summary>
    /// <remarks>
    /// CallingConvention.Winapi is __stdcall on 32-bit Windows, as the DLL's exports
    /// are, and the platform's C convention everywhere else.
    /// </remarks>
    internal static class NativeMethods
    {
        private const string Library = "velmora";

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        internal static extern int ECDSA_Keygen([Out] byte[] publicKeyText, [Out] byte[] privateKeyText);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        internal static extern int ECDSA_Sign([In] byte[] privateKeyText, [In] byte[] message,
                                              uint messageLength, [Out] byte[] signatureText);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        internal static extern int ECDSA_Verify([In] byte[] publicKeyText, [In] byte[] message,
                                                uint messageLength, [In] byte[] signatureText);
    }

    /// <summary>A key pair as the library writes it.</summary>
    public sealed class KeyPair
    {
        internal KeyPair(string publicKey, string privateKey)
        {
            PublicKey = publicKey;
            PrivateKey = privateKey;
        }

        /// <summary>The public key: 44 base64 characters.</summary>
        public string PublicKey { get; }

        /// <summary>The private key: 24 base64 characters. Keep it to its owner.</summary>
        public string PrivateKey { get; }

        /// <summary>The public key only: a key pair logged never shows its private key.</summary>
        public override string ToString() => PublicKey;
    }

    /// <summary>
    /// ECDSA over velmora's 128-bit curve with SHA-1 digests, computed by the
    /// library. Keys and signatures are its base64 texts; a text that is not one
    /// (wrong length, not base64) raises ArgumentException saying why.
    /// </summary>
    public static class Ecdsa
    {
        /// <summary>Characters of a private key text.</summary>
        public const int PrivateKeyLength = 24;
        /// <summary>Characters of a public key text.</summary>
        public const int PublicKeyLength = 44;
        /// <summary>Characters of a signature text.</summary>
        public const int SignatureLength = 44;

        /// <summary>Makes a fresh key pair from the library's random pool.</summary>
        public static KeyPair GenerateKeyPair()
        {
            var publicKey = new byte[PublicKeyLength + 1];
            var privateKey = new byte[PrivateKeyLength + 1];
            try
            {
                if (NativeMethods.ECDSA_Keygen(publicKey, privateKey) != 1)
                    throw new InvalidOperationException("ECDSA_Keygen failed");
                return new KeyPair(FromText(publicKey, PublicKeyLength), FromText(privateKey, PrivateKeyLength));
            }
            finally
            {
                Array.Clear(privateKey, 0, privateKey.Length);
            }
        }

        /// <summary>
        /// Signs <paramref name="message"/> with <paramref name="privateKey"/> and
        /// returns the 44-character signature; signing twice gives two different
        /// signatures, both valid.
        /// </summary>
        /// <exception cref="ArgumentException">The key is not a private key text, or
        /// its value is outside 1..n-1.</exception>
        public static string Sign(string privateKey, byte[] message)
        {
            var key = ToText(privateKey, nameof(privateKey), "private key", PrivateKeyLength, 2);
            if (message == null) throw new ArgumentNullException(nameof(message));
            var signature = new byte[SignatureLength + 1];
            try
            {
                if (NativeMethods.ECDSA_Sign(key, message, (uint)message.Length, signature) != 1)
                    throw new ArgumentException("private key's value is outside 1..n-1", nameof(privateKey));
            }
            finally
            {
                Array.Clear(key, 0, key.Length);
            }
            return FromText(signature, SignatureLength);
        }

        /// <summary>
        /// True when <paramref name="signature"/> is a valid signature of
        /// <paramref name="message"/> under <paramref name="publicKey"/>; false for a
        /// well-formed signature that does not check (another key or message, a
        /// changed text, a key not on the curve).
        /// </summary>
        /// <exception cref="ArgumentException">Either text is malformed.</exception>
        public static bool Verify(string publicKey, byte[] message, string signature)
        {
            var key = ToText(publicKey, nameof(publicKey), "public key", PublicKeyLength, 1);
            var text = ToText(signature, nameof(signature), "signature", SignatureLength, 1);
            if (message == null) throw new ArgumentNullException(nameof(message));
            return NativeMethods.ECDSA_Verify(key, message, (uint)message.Length, text) == 1;
        }

        /// <summary>
        /// The key id the velmora command line shows: the first 8 bytes of SHA-1 of
        /// the 44-character public key text, as 16 upper-case hex digits.
        /// </summary>
        public static string KeyId(string publicKey)
        {
            var text = ToText(publicKey, nameof(publicKey), "public key", PublicKeyLength, 1);
            byte[] digest;
            using (var sha1 = SHA1.Create())
                digest = sha1.ComputeHash(text, 0, PublicKeyLength);
            return BitConverter.ToString(digest, 0, 8).Replace("-", "");
        }

        // The NUL-terminated ASCII bytes of a key or signature text, or
        // ArgumentException naming what is wrong with it.
        private static byte[] ToText(string value, string parameter, string what, int length, int padding)
        {
            if (value == null) throw new ArgumentNullException(parameter);
            if (value.Length != length)
                throw new ArgumentException(
                    $"{what} has {value.Length} characters; it must have {length}", parameter);
            var bytes = new byte[length + 1];
            for (var i = 0; i < length; ++i)
            {
                var c = value[i];
                var expected = i < length - padding ? IsBase64Digit(c) : c == '=';
                if (!expected)
                {
                    throw new ArgumentException(
                        i < length - padding
                            ? $"{what} is not base64: '{c}' (U+{(int)c:X4}) at position {i}"
                            : $"{what} is not base64: it must end with '{new string('=', padding)}'",
                        parameter);
                }
                bytes[i] = (byte)c;
            }
            return bytes;
        }

        private static bool IsBase64Digit(char c) =>
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';

        private static string FromText(byte[] text, int length)
        {
            var characters = new char[length];
            for (var i = 0; i < length; ++i) characters[i] = (char)text[i];
            return new string(characters);
        }
    }
}
