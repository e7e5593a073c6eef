// The maker's other apps: the app strip of the main menu, the notice picture
// and recommended-app popups, and the house offerwall's offers. Every picture
// they name is drawn and served by this server, under its own address.
import fs from 'node:fs';
import { createPictureShelf } from './pictures/pictures.js';

export const DEFAULT_PROMOTIONS_FILE = new URL('../data/promotions.json', import.meta.url);

const SAFE_PACKAGE = /^[A-Za-z0-9._-]{1,100}$/;

function storeLink(packageName) {
  return `market://details?id=${packageName}`;
}

function checkEntries(list, name, extraKeys = []) {
  if (!Array.isArray(list)) throw new Error(`promotions: ${name} must be an array`);
  for (const entry of list) {
    if (!SAFE_PACKAGE.test(entry.PackageName ?? '')) {
      throw new Error(`promotions: ${name}: "${entry.PackageName}" is not a package name`);
    }
    for (const key of extraKeys) {
      if (typeof entry[key] !== 'string') throw new Error(`promotions: ${name} ${entry.PackageName}: ${key} must be a text`);
    }
  }
  return list;
}

/** pictureUrl(name) turns a picture name into its full URL on this server. */
export function loadPromotions(file = DEFAULT_PROMOTIONS_FILE) {
  const data = JSON.parse(fs.readFileSync(file, 'utf8'));
  const apps = checkEntries(data.apps ?? [], 'apps', ['AppName', 'AppContent']);
  const ads = checkEntries(data.ads ?? [], 'ads', ['Title', 'Content']);
  const adsDialog = checkEntries(data.adsDialog ?? [], 'adsDialog', ['Title', 'Content']);
  const offerwall = checkEntries(data.offerwall ?? [], 'offerwall', ['Title', 'Content', 'MemberTable']);

  const pictures = createPictureShelf();
  const iconName = (e) => `icon-${e.PackageName}.png`;
  const noticeName = (e) => `notice-${e.PackageName}.png`;
  for (const e of [...apps, ...ads, ...adsDialog, ...offerwall]) pictures.addIcon(iconName(e), e.color);
  for (const e of ads) pictures.addNotice(noticeName(e), e.color);

  return {
    pictures,

    /** The app strip, without the asking app itself. */
    apps(pictureUrl, excludePackage) {
      return apps
        .filter((e) => e.PackageName !== excludePackage)
        .map((e) => ({
          PackageName: e.PackageName,
          AppName: e.AppName,
          AppContent: e.AppContent,
          AppIconUrl: pictureUrl(iconName(e)),
          LinkUrl: e.LinkUrl ?? storeLink(e.PackageName),
        }));
    },

    ads(pictureUrl, excludePackage) {
      return ads
        .filter((e) => e.PackageName !== excludePackage)
        .map((e) => ({
          PackageName: e.PackageName,
          LinkUrl: e.LinkUrl ?? storeLink(e.PackageName),
          ImageUrl: pictureUrl(noticeName(e)),
          Title: e.Title,
          Content: e.Content,
          IconUrl: pictureUrl(iconName(e)),
        }));
    },

    adsDialog(pictureUrl, excludePackage) {
      return adsDialog
        .filter((e) => e.PackageName !== excludePackage)
        .map((e) => ({
          PackageName: e.PackageName,
          LinkUrl: e.LinkUrl ?? storeLink(e.PackageName),
          IconUrl: pictureUrl(iconName(e)),
          Title: e.Title,
          Content: e.Content,
        }));
    },

    /** The house offers, each { Num, PackageName, IconUrl, Title, Content, MemberTable }. */
    offers(pictureUrl) {
      return offerwall.map((e, i) => ({
        Num: Number.isInteger(e.Num) ? e.Num : i + 1,
        PackageName: e.PackageName,
        IconUrl: pictureUrl(iconName(e)),
        Title: e.Title,
        Content: e.Content,
        MemberTable: e.MemberTable,
      }));
    },
  };
}
